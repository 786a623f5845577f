#pragma once

#include <QElapsedTimer>
#include <QObject>

// Lets the event loop of a program that serves many lines rest a few milliseconds after
// each wake-up before it waits again, so that one wake-up takes what every line sent
// meanwhile, not one wake-up (and a look at every line) per line and per few bytes. The
// bytes wait in the drivers' buffers; what a machine needs answered at once (XON/XOFF,
// RTS/CTS) the driver does itself. A line can bring at most a driver's buffer per rest
// (4 KB in 20 ms: 200 KB/s, far above the 11.5 KB/s of 115,200 baud). For the service
// only: a window would answer its user up to a rest later, and a flood over a
// pseudo-terminal into the window fell to that bound.
class WakeUpPacing : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRestMs = 20;
    static constexpr int LongestRestMs = 50;

    // Paces the event loop of the calling thread.
    explicit WakeUpPacing(int restMs = DefaultRestMs, QObject *parent = nullptr);

    void setRestMs(int restMs) { m_restNs = qint64(restMs) * 1000000; }
    // The rest for a program serving `lines` lines: the more lines, the more each wake-up
    // finds to do, so the longer the rest it is worth (20 ms, a millisecond more per eight
    // lines, at most 50 ms: a line's driver buffer then still takes 80 KB/s).
    static int restForLines(int lines);

private:
    void rest();

    qint64 m_restNs;
    QElapsedTimer m_sinceWake;
};
