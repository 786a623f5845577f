#pragma once

#include <QElapsedTimer>
#include <QObject>

// Lets the event loop of a program that serves many lines rest a few milliseconds after
// each wake-up before it waits again, so that one wake-up takes what every line sent
// meanwhile, not one wake-up (and a look at every line) per line and per few bytes. The
// bytes wait in the drivers' buffers (4 KB a line: over a third of a second at 115,200
// baud, 20 ms are 230 bytes); what a machine needs answered at once (XON/XOFF, RTS/CTS) the driver does
// itself. Only for a program without a window: a window would answer its user that much later.
class WakeUpPacing : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRestMs = 20;

    // Paces the event loop of the calling thread.
    explicit WakeUpPacing(int restMs = DefaultRestMs, QObject *parent = nullptr);

private:
    void rest();

    qint64 m_restNs;
    QElapsedTimer m_sinceWake;
};
