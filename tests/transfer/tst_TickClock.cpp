/*
 * Tests the tick clock helpers: converting seconds to ticks of about 18.2 a second and back,
 * countdowns started on a clock that later judges whether they have expired and how much is left,
 * and alarms that signal when a clock reaches a tick. VirtualTickClock lets most tests step time
 * by hand with advance, so expiry can be checked tick by tick and across the signed wrap of
 * qint32. Two tests run on the system clock and really wait.
 */
#include "transfer/TickClock.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

class TestTickClock : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void countdownRunsOutAfterItsTicks_data();
    void countdownRunsOutAfterItsTicks();
    void countdownIsCappedAtItsLongest();
    void secondsLeftCountsDown();
    void systemClockTicksEvery55ms();
    void alarmWakesWhenVirtualClockReachesTick();
    void alarmWakesOnTheSystemClock();
};

void TestTickClock::conversions_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("secondsBack");
    QTest::newRow("0 s") << 0 << 0 << 0;
    QTest::newRow("1 s") << 1 << 18 << 1;
    QTest::newRow("5 s") << 5 << 91 << 5;
    QTest::newRow("10 s") << 10 << 182 << 10;
    QTest::newRow("20 s") << 20 << 364 << 20;
    // A day is the largest row: 86400 s must become 1573043 ticks and come back as 86400 without
    // the arithmetic wrapping.
    QTest::newRow("a day, no overflow") << 86400 << 1573043 << 86400;
}

void TestTickClock::conversions()
{
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    QFETCH(int, secondsBack);
    QCOMPARE(secondsToTicks(seconds), ticks);
    QCOMPARE(ticksToSeconds(ticks), secondsBack);
}

void TestTickClock::countdownRunsOutAfterItsTicks_data()
{
    QTest::addColumn<qint32>("startTick");
    QTest::addColumn<qint32>("ticks");
    QTest::newRow("plain") << qint32(1000) << qint32(91);
    QTest::newRow("zero ticks") << qint32(5) << qint32(0);
    // Starting 10 below the largest qint32 with 50 ticks puts the expiry tick past the wrap, at a
    // negative value, yet the countdown must still last the full 50 ticks.
    QTest::newRow("across the signed wrap") << std::numeric_limits<qint32>::max() - 10 << qint32(50);
    QTest::newRow("across zero") << qint32(-20) << qint32(40);
}

void TestTickClock::countdownRunsOutAfterItsTicks()
{
    QFETCH(qint32, startTick);
    QFETCH(qint32, ticks);
    VirtualTickClock clock(startTick);
    TickCountdown countdown;
    startTicks(countdown, ticks, clock);
    QCOMPARE(countdown.StartTick, startTick);
    // Expired only once the clock has passed the expiry tick: n ticks last more than n.
    clock.advance(ticks);
    QVERIFY(!isExpired(countdown, clock));
    QCOMPARE(ticksLeft(countdown, clock), 0);
    // For example, starting at 1000 with 91 ticks: not expired at 1091, expired at 1092.
    clock.advance(1);
    QVERIFY(isExpired(countdown, clock));
    clock.advance(1000);
    QVERIFY(isExpired(countdown, clock));
}

void TestTickClock::countdownIsCappedAtItsLongest()
{
    VirtualTickClock clock(100);
    TickCountdown countdown;
    startTicks(countdown, std::numeric_limits<qint32>::max(), clock);
    QCOMPARE(countdown.ExpireTick, 100 + MaxCountdownTicks);
    // A negative length is clamped to zero, so the countdown expires right at its start tick.
    startTicks(countdown, -5, clock);
    QCOMPARE(countdown.ExpireTick, 100);
}

void TestTickClock::secondsLeftCountsDown()
{
    VirtualTickClock clock(-3);
    TickCountdown countdown;
    startSeconds(countdown, 5, clock); // 91 ticks
    QCOMPARE(secondsLeft(countdown, clock), 5);
    // After 18 of 91 ticks, 73 are left, about 4.0 s, so 4 is shown.
    clock.advance(18);
    QCOMPARE(secondsLeft(countdown, clock), 4);
    clock.advance(72); // one tick left
    QCOMPARE(secondsLeft(countdown, clock), 0);
    QVERIFY(!isExpired(countdown, clock));
    // Past the expiry tick the seconds left stay at 0 and never go negative.
    clock.advance(2);
    QCOMPARE(secondsLeft(countdown, clock), 0);
}

void TestTickClock::systemClockTicksEvery55ms()
{
    const TickClock &clock = TickClock::system();
    const qint32 before = clock.now();
    QTest::qWait(240);
    const qint32 passed = clock.now() - before;
    // 240 ms at 55 ms a tick is about 4 ticks; the range 3 to 10 leaves room for a slow event
    // loop.
    QVERIFY2(passed >= 3 && passed <= 10, qPrintable(QString::number(passed)));
    QCOMPARE(clock.msecsUntilReached(before), 0);
    QVERIFY(clock.msecsUntilReached(clock.now() + 2) > 55);
}

void TestTickClock::alarmWakesWhenVirtualClockReachesTick()
{
    VirtualTickClock clock(10);
    TickAlarm alarm(clock);
    QSignalSpy reached(&alarm, &TickAlarm::reached);
    alarm.armAt(15);
    clock.advance(4);
    // Waiting gives an early alarm the chance to show; one tick short of 15, nothing may fire.
    QTest::qWait(20);
    QCOMPARE(reached.count(), 0);
    clock.advance(1);
    QVERIFY(reached.wait(1000));
    clock.advance(10);
    QTest::qWait(20);
    QCOMPARE(reached.count(), 1); // once per arming
}

void TestTickClock::alarmWakesOnTheSystemClock()
{
    const TickClock &clock = TickClock::system();
    TickAlarm alarm(clock);
    QSignalSpy reached(&alarm, &TickAlarm::reached);
    const qint32 target = clock.now() + 2;
    alarm.armAt(target);
    QVERIFY(reached.wait(2000));
    // The signal must not come before the system clock has reached the target tick.
    QVERIFY(tickReached(clock.now(), target));
}

QTEST_GUILESS_MAIN(TestTickClock)
#include "tst_TickClock.moc"
