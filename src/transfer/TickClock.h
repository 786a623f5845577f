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
    virtual qint32 Now() const = 0;

    // Real milliseconds until the clock reaches `tick` (0 when it has), or -1 for a clock
    // that does not run by itself: such a clock announces every step through Advanced().
    virtual int MsecsUntilReached(qint32 tick) const = 0;

    // The clock of this computer; lives as long as the process.
    static TickClock &System();

signals:
    // A virtual clock has been moved on.
    void Advanced();
};

// The system's monotonic millisecond clock divided by 55.
class SystemTickClock : public TickClock
{
    Q_OBJECT
public:
    using TickClock::TickClock;
    qint32 Now() const override;
    int MsecsUntilReached(qint32 tick) const override;
};

// A clock that stands still until a test moves it.
class VirtualTickClock : public TickClock
{
    Q_OBJECT
public:
    explicit VirtualTickClock(qint32 start = 0, QObject *parent = nullptr);
    qint32 Now() const override { return m_now; }
    int MsecsUntilReached(qint32) const override { return -1; }

    // Moves the clock on by `ticks` (wrapping like the real one) and announces it.
    void Advance(qint32 ticks);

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
qint32 SecondsToTicks(qint32 seconds);
// (ticks + 9) × 92 ÷ 1675, rounded down.
qint32 TicksToSeconds(qint32 ticks);

// Starts the countdown now; it runs `ticks` ticks (at most MaxCountdownTicks).
void StartTicks(TickCountdown &countdown, qint32 ticks, const TickClock &clock);
void StartSeconds(TickCountdown &countdown, qint32 seconds, const TickClock &clock);
// True once the clock has passed the expiry tick, also when the clock wrapped meanwhile.
bool IsExpired(const TickCountdown &countdown, const TickClock &clock);
// Whole seconds still to run (TicksToSeconds of the remaining ticks), 0 once expired.
qint32 SecondsLeft(const TickCountdown &countdown, const TickClock &clock);
// Ticks still to run before the countdown expires, 0 once expired.
qint32 TicksLeft(const TickCountdown &countdown, const TickClock &clock);

// Wakes its owner through Reached() once the clock has reached a tick, from the event loop:
// with the system clock through a single-shot timer, with a virtual clock when it is moved.
// Waiting for a countdown to expire is ArmAt(ExpireTick + 1).
class TickAlarm : public QObject
{
    Q_OBJECT
public:
    explicit TickAlarm(const TickClock &clock, QObject *parent = nullptr);

    void ArmAt(qint32 tick);
    void ArmForExpiry(const TickCountdown &countdown) { ArmAt(countdown.ExpireTick + 1); }
    void Disarm();
    bool IsArmed() const { return m_armed; }

signals:
    void Reached();

private:
    void Check();

    const TickClock &m_clock;
    QTimer m_timer;
    qint32 m_tick = 0;
    qint32 m_timerTick = 0; // the tick the running timer was started for
    bool m_armed = false;
};

// True when the clock standing at `now` has reached `tick`, also across a wrap.
inline bool TickReached(qint32 now, qint32 tick)
{
    return static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(tick)) >= 0;
}
