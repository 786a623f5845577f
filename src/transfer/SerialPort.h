#pragma once

#include "library/MachineProfile.h"
#include "transfer/SerialInputBuffer.h"
#include "transfer/SerialPortError.h"
#include "transfer/SerialProblem.h"
#include "transfer/SerialTransport.h"
#include "transfer/TickClock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One machine's serial port (each transfer session has its own). Line settings are stored
// while the port is closed and take effect at the next opening; the device behind comNumber comes from
// PlatformPaths::serialDeviceName. A device named "tcp://host:port" is a serial device server
// on the network (TcpTransport): its opening does not wait, so the first setOpen(true) starts
// the connection and fails (state Disconnected), and a later one succeeds once it stands; the
// line settings are the server's own. Any other name is a serial device (SerialDeviceTransport).
// Received characters wait in an input buffer until the
// program takes them with readChar; data triggers (texts) and timer triggers (tick counts)
// tell the program through its events when to look.
//
// Event guarantees (all events come from the event loop of the thread the port lives in):
// - charactersAvailable(count): count received characters wait to be read.
// - dataTriggerMatched(handle): the text of that data trigger has arrived. Every character received
//   before its last character has first been announced through charactersAvailable; the last
//   character of the text is the next one readChar returns. This holds however the bytes
//   arrive, one at a time or thousands in one read. When several triggers end on the same
//   character, they come in the order of registration, and once a handler has read the
//   character the triggers after it are dropped: each character is matched once at most.
// - timerTriggerFired(handle): an armed timer trigger has run down; delivered once per arming.
// - opened / closed: emitted by setOpen at once, and closed also when the
//   device fails or disappears while open (isDeviceLost() then tells so).
// A closed port has no triggers: closing, by the program or by a lost device, drops them all.
class SerialPort : public QObject
{
    Q_OBJECT
public:
    using TriggerHandle = PortTriggerHandle;

    static constexpr int InSize = 4096;
    static constexpr int OutSize = 4096;
    static constexpr int BufferFull = 3072;   // input flow control holds the machine from here
    static constexpr int BufferResume = 1024; // and releases it at or below this
    static constexpr int MaxTriggerText = SerialInputBuffer::MaxTriggerText;
    static constexpr int MaxDiagnosticName = 255;

    explicit SerialPort(const TickClock &clock = TickClock::system(), QObject *parent = nullptr);
    ~SerialPort() override;

    // Line settings; stored, effective at the next opening.
    void setComNumber(int number) { m_comNumber = number; }
    int comNumber() const { return m_comNumber; }
    void setBaud(int baud) { m_baud = baud; }
    int baud() const { return m_baud; }
    void setDataBits(int bits) { m_dataBits = bits; }
    int dataBits() const { return m_dataBits; }
    void setStopBits(int bits) { m_stopBits = bits; }
    int stopBits() const { return m_stopBits; }
    void setParity(ParityKind parity) { m_parity = parity; }
    ParityKind parity() const { return m_parity; }
    void setXonChar(int code) { m_xOnChar = code & 0xFF; }
    int xonChar() const { return m_xOnChar; }
    void setXoffChar(int code) { m_xOffChar = code & 0xFF; }
    int xoffChar() const { return m_xOffChar; }
    void setHwFlowOptions(HWFlowOptionSet options) { m_hwFlow = options; }
    HWFlowOptionSet hwFlowOptions() const { return m_hwFlow; }
    void setSwFlowOptions(SWFlowMode mode) { m_swFlow = mode; }
    SWFlowMode swFlowOptions() const { return m_swFlow; }

    // Names of a diagnostic log and trace (at most 255 characters); stored only, since this
    // component writes neither.
    void setLogName(const QString &name) { m_logName = name.left(MaxDiagnosticName); }
    QString logName() const { return m_logName; }
    void setTraceName(const QString &name) { m_traceName = name.left(MaxDiagnosticName); }
    QString traceName() const { return m_traceName; }

    // When true, a data operation on the closed port opens it first; when false, nothing
    // opens the port but setOpen(true).
    void setAutoOpen(bool autoOpen) { m_autoOpen = autoOpen; }
    bool autoOpen() const { return m_autoOpen; }

    // true: opens the device with the stored settings and emits opened, or throws
    // SerialPortError. false: closes it, drops triggers and buffers, emits closed; on a port
    // that is not open, it gives up a connection being made.
    void setOpen(bool open);
    bool isOpen() const { return m_transport->isOpen(); }
    // True when the last closing came from the device (pulled, hung up, failed), not from
    // setOpen(false).
    bool isDeviceLost() const { return m_deviceLost; }
    // Why the last opening failed, in the operator's words; state Closed after a good one.
    const SerialProblem &openProblem() const { return m_openProblem; }
    // The device the port number stands for on this system.
    QString deviceName() const;

    // While a line brings its bytes at a pace (not in a flood), the port lets them gather in
    // the driver for this many milliseconds after each read before it reads again: a program
    // receiving at 115,200 baud then wakes about 25 times a second instead of once per few
    // bytes. The driver's buffer holds far more than a rest brings (4 KB, about a third of a
    // second at 115,200 baud), and what must be answered at once (XON/XOFF, RTS/CTS) the
    // driver does itself. 0 reads at once. Takes effect at the next read.
    static constexpr int DefaultReadRestMs = 40;
    // A line that brought at least this many bytes a second since the read before is read
    // again at once: in a flood a rest would only slow the reading down.
    static constexpr qint64 RestBelowBytesPerSecond = 32 * 1024;
    void setReadRestMs(int ms) { m_readRestMs = ms; }

    void setAvailThreshold(int count);
    // A trigger on a text of at most 21 characters (an empty text never matches); throws for
    // a longer text or a closed port.
    TriggerHandle registerTextTrigger(const QString &text, bool ignoreCase);
    // An inactive timer trigger; throws on a closed port.
    TriggerHandle registerTimerTrigger();
    // (Re)starts a timer trigger: it fires once when `ticks` ticks have passed; arming again
    // before that replaces the remaining time; 0 ticks keeps the count given last.
    void armTimerTrigger(TriggerHandle handle, qint32 ticks, bool activate);
    // Drops a trigger; does nothing for a closed port or an unknown handle.
    void unregisterTrigger(TriggerHandle handle);

    // Appends the text (code page 1252) to the output buffer at once, without waiting; throws
    // when fewer bytes are free than the text needs or the port is closed.
    void writeText(const QString &text);
    // Takes the next received character out of the input buffer; throws when none waits.
    QChar readChar();
    // Takes the next `count` received characters at once (fewer when fewer wait); throws
    // when none waits.
    QString readText(int count);
    // Received characters waiting to be read.
    int inputCount() const { return m_input.count(); }
    // Characters taken out of the input buffer since the port was made; a test or an
    // overview tells by it that everything received has been handled.
    qint64 charactersRead() const { return m_charactersRead; }
    // Bytes written but not yet on the line: held here, in Qt's buffer and in the driver's
    // queue. 0 while closed.
    int outputPending() const;
    // OutSize minus outputPending, never below 0; OutSize while closed.
    int outputFree() const;
    // True when nothing written waits any more: nothing is pending, and where the driver
    // can tell, the line's transmitter is empty too. True while closed.
    bool isOutputDrained() const;
    // Milliseconds the pending bytes need on the line at the configured speed and framing.
    int outputDrainMilliseconds() const;
    // Throws away what was written but has not gone out (ours, Qt's, the driver's) and
    // returns how many bytes that were.
    int discardOutput();
    // Bytes that were still pending when the port last closed: closing discards them, so
    // that the line settings are never put back while bytes still go out.
    int outputDiscardedAtClose() const { return m_discardedAtClose; }

    // With DSR required, at most this many bytes (or one whole text of writeText, when that
    // is longer) are handed to Qt and the driver at a time: a machine that drops DSR stops
    // the output within that amount. The rest waits here.
    static constexpr int DsrHoldBytes = 64;
    // Reads the modem lines; tests replace the device's lines (a pseudo-terminal has none).
    using ModemLineReader = std::function<QSerialPort::PinoutSignals()>;
    void setModemLineReader(ModemLineReader reader) { m_modemLines = std::move(reader); }
    // The modem lines as they stand now (CTS, DSR, DCD, RI in; RTS, DTR out); nothing while
    // closed or where the line has none (a pseudo-terminal, a device server).
    std::optional<QSerialPort::PinoutSignals> modemLines();
    // The receiver's error counts (framing, parity, overrun, breaks) as the driver keeps them;
    // nothing while closed or where it keeps none. Tests give their own.
    using LineErrorReader = std::function<std::optional<LineErrorCounts>()>;
    void setLineErrorReader(LineErrorReader reader) { m_lineErrors = std::move(reader); }
    std::optional<LineErrorCounts> lineErrors();
    // True while something listens to bytesReceived or bytesSent.
    bool isLineWatched() const;

    // True when the port can be opened now, or opening fails only because another program
    // holds it; false for port number 0 and for a device that does not exist. A well-formed
    // tcp:// address is true without connecting: whether the server answers, the opening tells.
    bool probePort(int comNumber) const;

    const TickClock &clock() const { return m_clock; }

    // The program's own handlers of charactersAvailable and dataTriggerMatched, called directly and
    // before the signals: these events come several times for every received line, and a
    // direct call costs a fraction of a signal. Other listeners use the signals.
    using AvailHandler = std::function<void(int count)>;
    using DataHandler = std::function<void(TriggerHandle handle)>;
    void setInputHandlers(AvailHandler avail, DataHandler data);

signals:
    void charactersAvailable(int count);
    void dataTriggerMatched(SerialPort::TriggerHandle handle);
    void timerTriggerFired(SerialPort::TriggerHandle handle);
    void opened();
    void closed();
    // An error escaped one of the handlers of a port event; the event ended there.
    void errorOccurred(const QString &message);
    // What passes the line, for a line monitor: bytes as they are taken from the device, and
    // bytes as they are handed to it. Emitted only while something is connected to them, so
    // that an unwatched line pays nothing for them.
    void bytesReceived(const QByteArray &bytes);
    void bytesSent(const QByteArray &bytes);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    template <typename Emit> void guarded(Emit emitEvent);

    struct TimerTrigger
    {
        TriggerHandle handle;
        qint32 ticks;
        qint32 startTick;
        bool active;
    };

    void openDevice();
    void useTransportFor(const QString &device);
    void closeDevice(bool lost);
    void requireOpen();
    TriggerHandle nextHandle();

    void pullInput();
    void restAfterRead(qint64 bytesTaken);
    void endReadRest();
    void deliverInput();
    void releaseInputHold();

    void pumpOutput();
    bool isOutputHeldByDsr();

    void rescheduleTimers();
    void rescheduleTimers(qint32 now);
    void fireTimers();

    void onTransportFailure();
    void handleDeviceLoss();
    bool watching();

    const TickClock &m_clock;
    std::unique_ptr<SerialTransport> m_transport;
    bool m_tcpTransport = false;

    int m_comNumber = 1;
    int m_baud = 2400;
    int m_dataBits = 7;
    int m_stopBits = 1;
    ParityKind m_parity = ParityKind::Even;
    int m_xOnChar = 0x11;
    int m_xOffChar = 0x13;
    HWFlowOptionSet m_hwFlow = HwUseRTS | HwRequireCTS;
    SWFlowMode m_swFlow = SWFlowMode::None;
    QString m_logName;
    QString m_traceName;
    bool m_autoOpen = false;
    bool m_deviceLost = false;
    SerialProblem m_openProblem;
    bool m_lossPending = false;
    QString m_openDevice;

    SerialInputBuffer m_input;
    int m_availThreshold = 1;
    AvailHandler m_availHandler;
    DataHandler m_dataHandler;
    bool m_inputHeld = false; // input waits with the transport and the driver until the program reads
    bool m_delivering = false;
    int m_pulling = 0; // pullInput runs (nested when a handler lets the event loop run)
    int m_readRestMs = DefaultReadRestMs;
    QTimer m_readRest;         // the rest after a read at a line's pace; the input is not watched
    QElapsedTimer m_sinceRead; // since the last read that took bytes

    QByteArray m_output;                 // held back while DSR is required (see DsrHoldBytes)
    std::deque<qsizetype> m_outputTexts; // sizes of the texts in m_output, first one first
    QTimer m_outputPoll;                 // looks again while output is held here
    ModemLineReader m_modemLines;
    LineErrorReader m_lineErrors;
    int m_discardedAtClose = 0;
    qint64 m_charactersRead = 0;
    bool m_lineWatched = false; // something listens to bytesReceived or bytesSent

    std::vector<TimerTrigger> m_timerTriggers;
    TriggerHandle m_lastHandle = 0;
    TickAlarm m_timerAlarm;
};
