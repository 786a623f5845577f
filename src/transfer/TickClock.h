#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

// Serial timing is counted in ticks of 55 ms. The tick clock is the system's millisecond
// clock divided by 55, as a signed 32-bit number that wraps. Everything that waits on ticks
// takes a TickClock, so that tests can run in virtual time with a VirtualTickClock.
class TickClock : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = 55;

    using QObject::QObject;

    // The current tick.
    virtual qint32 now() const = 0;

    // Real milliseconds until the clock reaches `tick` (0 when it has), or -1 for a clock
    // that does not run by itself: such a clock announces every step through Advanced().
    virtual int msecsUntilReached(qint32 tick) const = 0;

    // The clock of this computer; lives as long as the process.
    static TickClock &system();

signals:
    // A virtual clock has been moved on.
    void advanced();
};

// The system's monotonic millisecond clock divided by 55.
class SystemTickClock : public TickClock
{
    Q_OBJECT
public:
    using TickClock::TickClock;
    qint32 now() const override;
    int msecsUntilReached(qint32 tick) const override;
};

// A clock that stands still until a test moves it.
class VirtualTickClock : public TickClock
{
    Q_OBJECT
public:
    explicit VirtualTickClock(qint32 start = 0, QObject *parent = nullptr);
    qint32 now() const override { return m_now; }
    int msecsUntilReached(qint32) const override { return -1; }

    // Moves the clock on by `ticks` (wrapping like the real one) and announces it.
    void advance(qint32 ticks);

private:
    qint32 m_now;
};

// A countdown on the tick clock: the tick it was started at and the tick it expires at.
struct TickCountdown
{
    qint32 StartTick = 0;
    qint32 ExpireTick = 0;
};

// The longest countdown: about 24 days of ticks.
inline constexpr qint32 MaxCountdownTicks = 39045157;

// seconds × 1675 ÷ 92, rounded down (5 s = 91 ticks).
qint32 secondsToTicks(qint32 seconds);
// (ticks + 9) × 92 ÷ 1675, rounded down.
qint32 ticksToSeconds(qint32 ticks);

// Starts the countdown now; it runs `ticks` ticks (at most MaxCountdownTicks).
void startTicks(TickCountdown &countdown, qint32 ticks, const TickClock &clock);
void startSeconds(TickCountdown &countdown, qint32 seconds, const TickClock &clock);
// True once the clock has passed the expiry tick, also when the clock wrapped meanwhile.
bool isExpired(const TickCountdown &countdown, const TickClock &clock);
// Whole seconds still to run (ticksToSeconds of the remaining ticks), 0 once expired.
qint32 secondsLeft(const TickCountdown &countdown, const TickClock &clock);
// Ticks still to run before the countdown expires, 0 once expired.
qint32 ticksLeft(const TickCountdown &countdown, const TickClock &clock);

// Wakes its owner through Reached() once the clock has reached a tick, from the event loop:
// with the system clock through a single-shot timer, with a virtual clock when it is moved.
// Waiting for a countdown to expire is armAt(ExpireTick + 1).
class TickAlarm : public QObject
{
    Q_OBJECT
public:
    explicit TickAlarm(const TickClock &clock, QObject *parent = nullptr);

    void armAt(qint32 tick);
    void armForExpiry(const TickCountdown &countdown) { armAt(countdown.ExpireTick + 1); }
    void disarm();
    bool isArmed() const { return m_armed; }

signals:
    void reached();

private:
    void check();

    const TickClock &m_clock;
    QTimer m_timer;
    qint32 m_tick = 0;
    qint32 m_timerTick = 0; // the tick the running timer was started for
    bool m_armed = false;
};

// True when the clock standing at `now` has reached `tick`, also across a wrap.
inline bool tickReached(qint32 now, qint32 tick)
{
    return static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(tick)) >= 0;
}
