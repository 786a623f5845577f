#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// A record of what passes a machine's port, for an operator who wants to see the line: every
// byte in and out as it happens, grouped into lines of one direction with the time the line
// began, and counters over everything seen (which keep counting when old lines are dropped).
// The lines held are bounded by `capacity` bytes (with a share per line for its bookkeeping);
// beyond it the oldest lines go. The bytes are kept together in the order they passed and a
// line is a stretch of them, so that recording a flood costs no allocation per line. Knows
// nothing of ports or windows: the owner feeds it.
class LineMonitor : public QObject
{
    Q_OBJECT
public:
    enum class Direction { In, Out };
    enum class Format { Text, Hex };

    struct Line
    {
        Direction direction = Direction::In;
        qint64 time = 0;  // milliseconds since the epoch when the line's first byte passed
        qint64 start = 0; // where its bytes begin, counted over everything recorded
        int length = 0;
        bool complete = false; // ended by a line feed, a change of direction or its length
    };

    static constexpr qint64 DefaultCapacity = 4 * 1024 * 1024;
    // A line without a line feed is broken here, so that a binary stream stays readable.
    static constexpr int MaxLineBytes = 128;
    // What a held line costs beyond its bytes, counted against the capacity.
    static constexpr int LineOverhead = 64;

    // Milliseconds since the epoch; tests give their own.
    using Clock = std::function<qint64()>;

    explicit LineMonitor(qint64 capacity = DefaultCapacity, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The characters the machine stops and resumes our output with.
    void setFlowCharacters(int xon, int xoff);

    void recordReceived(const QByteArray &bytes);
    void recordSent(const QByteArray &bytes);
    // Forgets the lines and the counters.
    void clear();

    const std::deque<Line> &lines() const { return m_lines; }
    // The bytes of a held line; valid until the next recording.
    QByteArrayView bytes(const Line &line) const
    {
        return QByteArrayView(m_bytes.constData() + (line.start - m_bytesBase), line.length);
    }
    // The number of the first held line, counted from the start or the last clear; a view
    // tells by it which lines it has shown.
    qint64 firstLineNumber() const { return m_firstLineNumber; }
    qint64 heldBytes() const { return m_heldBytes; }
    qint64 capacity() const { return m_capacity; }

    qint64 bytesIn() const { return m_bytesIn; }
    qint64 bytesOut() const { return m_bytesOut; }
    // Bytes dropped from the held lines to keep within the capacity.
    qint64 droppedBytes() const { return m_droppedBytes; }
    int xoffReceived() const { return m_xoffReceived; }
    bool isHeldByXoff() const { return m_xoffSince >= 0; }
    // How long the machine's XOFFs have held our output, the running hold included.
    qint64 xoffHeldMilliseconds() const;

    // The modem lines as just read (a view polls them). While CTS or DSR is low, the time
    // counts; nothing is counted for a line without modem lines.
    void recordModemLines(QSerialPort::PinoutSignals pins);
    qint64 ctsLowMilliseconds() const { return lowMilliseconds(m_cts); }
    qint64 dsrLowMilliseconds() const { return lowMilliseconds(m_dsr); }
    // How long CTS has been low without a break; 0 while it is high or unknown.
    qint64 ctsLowForMilliseconds() const;

    // CTS low for this long while RTS/CTS is on is worth a hint.
    static constexpr qint64 CtsHintMilliseconds = 3000;
    // What the record says about the line's settings: an XOFF from the machine while the
    // software handshake is off, CTS held low for long while the hardware handshake waits
    // for it.
    QStringList hints(bool softwareHandshake, bool ctsRequired) const;

    // A byte as the operator reads it: printable characters (code page 1252) as they are,
    // control characters as marks such as ⟨CR⟩ ⟨XOFF⟩, the rest as ⟨xx⟩.
    static QString mark(unsigned char byte);
    static QString render(QByteArrayView bytes, Format format);
    // One held line: "hh:mm:ss.zzz < text" (< received, > sent).
    QString transcriptLine(const Line &line, Format format) const;
    // Every held line, one a text line, with the counters at the head.
    QString transcript(Format format) const;
    // The held bytes of one direction, as they passed.
    QByteArray rawBytes(Direction direction) const;

    // Write the transcript (UTF-8) or the raw bytes of one direction; false with a reason.
    bool saveTranscript(const QString &path, Format format, QString *error) const;
    bool saveRaw(const QString &path, Direction direction, QString *error) const;

signals:
    // Bytes were recorded or the record was cleared.
    void changed();

private:
    // The time one modem line has been low: closed spells and the running one.
    struct LowTime
    {
        qint64 total = 0;
        qint64 since = -1;
    };
    static void trackLow(LowTime &line, bool low, qint64 now);
    qint64 lowMilliseconds(const LowTime &line) const;

    void record(Direction direction, const QByteArray &bytes);
    void trimToCapacity();

    qint64 m_capacity;
    Clock m_clock;
    unsigned char m_xon = 0x11;
    unsigned char m_xoff = 0x13;

    std::deque<Line> m_lines;
    QByteArray m_bytes;     // the held lines' bytes (and a dropped stretch before them)
    qint64 m_bytesBase = 0; // where m_bytes begins, counted over everything recorded
    qint64 m_firstLineNumber = 0;
    qint64 m_heldBytes = 0;
    qint64 m_bytesIn = 0;
    qint64 m_bytesOut = 0;
    qint64 m_droppedBytes = 0;
    int m_xoffReceived = 0;
    qint64 m_xoffSince = -1;
    qint64 m_xoffHeld = 0;
    LowTime m_cts;
    LowTime m_dsr;
};
