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
    QTest::newRow("a day, no overflow") << 86400 << 1573043 << 86400;
}

void TestTickClock::conversions()
{
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    QFETCH(int, secondsBack);
    QCOMPARE(SecondsToTicks(seconds), ticks);
    QCOMPARE(TicksToSeconds(ticks), secondsBack);
}

void TestTickClock::countdownRunsOutAfterItsTicks_data()
{
    QTest::addColumn<qint32>("startTick");
    QTest::addColumn<qint32>("ticks");
    QTest::newRow("plain") << qint32(1000) << qint32(91);
    QTest::newRow("zero ticks") << qint32(5) << qint32(0);
    QTest::newRow("across the signed wrap") << std::numeric_limits<qint32>::max() - 10 << qint32(50);
    QTest::newRow("across zero") << qint32(-20) << qint32(40);
}

void TestTickClock::countdownRunsOutAfterItsTicks()
{
    QFETCH(qint32, startTick);
    QFETCH(qint32, ticks);
    VirtualTickClock clock(startTick);
    TickCountdown countdown;
    StartTicks(countdown, ticks, clock);
    QCOMPARE(countdown.StartTick, startTick);
    // Expired only once the clock has passed the expiry tick: n ticks last more than n.
    clock.Advance(ticks);
    QVERIFY(!IsExpired(countdown, clock));
    QCOMPARE(TicksLeft(countdown, clock), 0);
    clock.Advance(1);
    QVERIFY(IsExpired(countdown, clock));
    clock.Advance(1000);
    QVERIFY(IsExpired(countdown, clock));
}

void TestTickClock::countdownIsCappedAtItsLongest()
{
    VirtualTickClock clock(100);
    TickCountdown countdown;
    StartTicks(countdown, std::numeric_limits<qint32>::max(), clock);
    QCOMPARE(countdown.ExpireTick, 100 + MaxCountdownTicks);
    StartTicks(countdown, -5, clock);
    QCOMPARE(countdown.ExpireTick, 100);
}

void TestTickClock::secondsLeftCountsDown()
{
    VirtualTickClock clock(-3);
    TickCountdown countdown;
    StartSeconds(countdown, 5, clock); // 91 ticks
    QCOMPARE(SecondsLeft(countdown, clock), 5);
    clock.Advance(18);
    QCOMPARE(SecondsLeft(countdown, clock), 4);
    clock.Advance(72); // one tick left
    QCOMPARE(SecondsLeft(countdown, clock), 0);
    QVERIFY(!IsExpired(countdown, clock));
    clock.Advance(2);
    QCOMPARE(SecondsLeft(countdown, clock), 0);
}

void TestTickClock::systemClockTicksEvery55ms()
{
    const TickClock &clock = TickClock::System();
    const qint32 before = clock.Now();
    QTest::qWait(240);
    const qint32 passed = clock.Now() - before;
    QVERIFY2(passed >= 3 && passed <= 10, qPrintable(QString::number(passed)));
    QCOMPARE(clock.MsecsUntilReached(before), 0);
    QVERIFY(clock.MsecsUntilReached(clock.Now() + 2) > 55);
}

void TestTickClock::alarmWakesWhenVirtualClockReachesTick()
{
    VirtualTickClock clock(10);
    TickAlarm alarm(clock);
    QSignalSpy reached(&alarm, &TickAlarm::Reached);
    alarm.ArmAt(15);
    clock.Advance(4);
    QTest::qWait(20);
    QCOMPARE(reached.count(), 0);
    clock.Advance(1);
    QVERIFY(reached.wait(1000));
    clock.Advance(10);
    QTest::qWait(20);
    QCOMPARE(reached.count(), 1); // once per arming
}

void TestTickClock::alarmWakesOnTheSystemClock()
{
    const TickClock &clock = TickClock::System();
    TickAlarm alarm(clock);
    QSignalSpy reached(&alarm, &TickAlarm::Reached);
    const qint32 target = clock.Now() + 2;
    alarm.ArmAt(target);
    QVERIFY(reached.wait(2000));
    QVERIFY(TickReached(clock.Now(), target));
}

QTEST_GUILESS_MAIN(TestTickClock)
#include "tst_TickClock.moc"
