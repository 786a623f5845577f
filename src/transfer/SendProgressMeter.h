#pragma once

#include <QString>
#include <QtGlobal>

class SendLineStream;

// What the progress bar and the overview say while a program goes out: the lines sent of all
// lines, the part sent, the bytes sent, and the time left at the pace the lines have gone out
// so far, pauses by the machine's handshake included ("120 von 480 Zeilen · 25 % · 3,1 kB –
// noch 3:00").
// A program too large to be counted before the send is counted in bytes; its lines are then
// estimated from the bytes sent ("von etwa 480").
//
// The pace is measured from the first line the meter saw: the start delay and the time before
// it are no part of it. Ticks of the session's tick clock, so that virtual time serves too.
class SendProgressMeter
{
public:
    // Forgets the program before: the next update starts a new pace.
    void reset();

    // The text for `sent` of `total` lines (`bytes` sent) at tick `now`; empty while nothing
    // was sent.
    QString update(qint64 sent, qint64 total, bool estimated, qint64 bytes, qint32 now);
    // The same, read from the program being sent.
    QString update(const SendLineStream &program, qint32 now);

    // "12 von 340 Zeilen · 3 % · 1,2 kB", "von etwa 340", and " – noch m:ss" (h:mm:ss from an
    // hour on) when the time left is known (msLeft >= 0).
    static QString text(qint64 sent, qint64 total, bool estimated, qint64 bytes, qint64 msLeft);
    // "512 Byte", "1,2 kB", "3,4 MB".
    static QString byteText(qint64 bytes);

private:
    bool m_started = false;
    qint32 m_startTick = 0;
    qint64 m_startSent = 0;
};
