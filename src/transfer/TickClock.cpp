#include "transfer/TickClock.h"

#include <algorithm>
#include <chrono>

namespace {

qint64 MonotonicMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

quint32 ElapsedTicks(const TickCountdown &countdown, const TickClock &clock)
{
    return static_cast<quint32>(clock.now()) - static_cast<quint32>(countdown.StartTick);
}

quint32 CountdownLength(const TickCountdown &countdown)
{
    return static_cast<quint32>(countdown.ExpireTick) - static_cast<quint32>(countdown.StartTick);
}

} // namespace

TickClock &TickClock::system()
{
    static SystemTickClock clock;
    return clock;
}

qint32 SystemTickClock::now() const
{
    return static_cast<qint32>(static_cast<quint32>(MonotonicMilliseconds() / TickMilliseconds));
}

int SystemTickClock::msecsUntilReached(qint32 tick) const
{
    const qint64 ms = MonotonicMilliseconds();
    const qint32 now = static_cast<qint32>(static_cast<quint32>(ms / TickMilliseconds));
    const qint32 ticksAhead = static_cast<qint32>(static_cast<quint32>(tick) - static_cast<quint32>(now));
    if (ticksAhead <= 0)
        return 0;
    const qint64 wait = qint64(ticksAhead) * TickMilliseconds - ms % TickMilliseconds;
    return static_cast<int>(std::min<qint64>(wait, 24 * 3600 * 1000));
}

VirtualTickClock::VirtualTickClock(qint32 start, QObject *parent) : TickClock(parent), m_now(start) {}

void VirtualTickClock::advance(qint32 ticks)
{
    m_now = static_cast<qint32>(static_cast<quint32>(m_now) + static_cast<quint32>(ticks));
    emit advanced();
}

qint32 secondsToTicks(qint32 seconds)
{
    return static_cast<qint32>(qint64(seconds) * 1675 / 92);
}

qint32 ticksToSeconds(qint32 ticks)
{
    return static_cast<qint32>((qint64(ticks) + 9) * 92 / 1675);
}

void startTicks(TickCountdown &countdown, qint32 ticks, const TickClock &clock)
{
    ticks = std::clamp<qint32>(ticks, 0, MaxCountdownTicks);
    countdown.StartTick = clock.now();
    countdown.ExpireTick =
        static_cast<qint32>(static_cast<quint32>(countdown.StartTick) + static_cast<quint32>(ticks));
}

void startSeconds(TickCountdown &countdown, qint32 seconds, const TickClock &clock)
{
    startTicks(countdown, secondsToTicks(seconds), clock);
}

bool isExpired(const TickCountdown &countdown, const TickClock &clock)
{
    return ElapsedTicks(countdown, clock) > CountdownLength(countdown);
}

qint32 ticksLeft(const TickCountdown &countdown, const TickClock &clock)
{
    const quint32 elapsed = ElapsedTicks(countdown, clock);
    const quint32 length = CountdownLength(countdown);
    return elapsed >= length ? 0 : static_cast<qint32>(length - elapsed);
}

qint32 secondsLeft(const TickCountdown &countdown, const TickClock &clock)
{
    if (isExpired(countdown, clock))
        return 0;
    return ticksToSeconds(ticksLeft(countdown, clock));
}

TickAlarm::TickAlarm(const TickClock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TickAlarm::check);
    // A virtual clock is moved from inside a test; the alarm answers from the event loop.
    connect(&m_clock, &TickClock::advanced, this, [this] {
        if (m_armed)
            m_timer.start(0);
    });
}

void TickAlarm::armAt(qint32 tick)
{
    // Moved later while its timer runs, the alarm keeps the timer: it wakes at the earlier
    // tick and Check() starts it anew for the later one. A countdown restarted with every
    // received line so costs no timer restart.
    const bool later =
        static_cast<qint32>(static_cast<quint32>(tick) - static_cast<quint32>(m_timerTick)) >= 0;
    m_tick = tick;
    if (m_armed && m_timer.isActive() && later)
        return;
    m_armed = true;
    m_timerTick = tick;
    const int wait = m_clock.msecsUntilReached(tick);
    if (wait >= 0)
        m_timer.start(wait);
    else if (tickReached(m_clock.now(), tick))
        m_timer.start(0);
    else
        m_timer.stop();
}

void TickAlarm::disarm()
{
    m_armed = false;
    m_timer.stop();
}

void TickAlarm::check()
{
    if (!m_armed)
        return;
    if (!tickReached(m_clock.now(), m_tick)) {
        armAt(m_tick); // a timer that woke a little early
        return;
    }
    m_armed = false;
    emit reached();
}
