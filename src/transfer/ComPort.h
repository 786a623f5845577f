#pragma once

#include "library/MachineProfile.h"
#include "transfer/ComPortInput.h"
#include "transfer/SerialProblem.h"
#include "transfer/TickClock.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

// The serial component's error: an operation that cannot be done (opening fails, writing
// more than fits, reading an empty buffer, any data operation on a closed port). Event
// handlers that call such operations catch it; message() is the German text for the user.
class ComPortError : public std::runtime_error
{
public:
    explicit ComPortError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The program's one serial port. Line settings are stored while the port is closed and take
// effect at the next opening; the device behind ComNumber comes from
// PlatformPaths::SerialDeviceName. Received characters wait in an input buffer until the
// program takes them with ReadChar; data triggers (texts) and timer triggers (tick counts)
// tell the program through its events when to look.
//
// Event guarantees (all events come from the event loop of the thread the port lives in):
// - OnTriggerAvail(count): count received characters wait to be read.
// - OnTriggerData(handle): the text of that data trigger has arrived. Every character received
//   before its last character has first been announced through OnTriggerAvail; the last
//   character of the text is the next one ReadChar returns. This holds however the bytes
//   arrive, one at a time or thousands in one read. When several triggers end on the same
//   character, they come in the order of registration, and once a handler has read the
//   character the triggers after it are dropped: each character is matched once at most.
// - OnTriggerTimer(handle): an armed timer trigger has run down; delivered once per arming.
// - OnPortOpen / OnPortClose: emitted by SetOpen at once, and OnPortClose also when the
//   device fails or disappears while open (DeviceLost() then tells so).
// A closed port has no triggers: closing, by the program or by a lost device, drops them all.
class TComPort : public QObject
{
    Q_OBJECT
public:
    using TriggerHandle = ComTriggerHandle;

    static constexpr int InSize = 4096;
    static constexpr int OutSize = 4096;
    static constexpr int BufferFull = 3072;   // input flow control holds the machine from here
    static constexpr int BufferResume = 1024; // and releases it at or below this
    static constexpr int MaxTriggerText = ComPortInput::MaxTriggerText;
    static constexpr int MaxDiagnosticName = 255;

    explicit TComPort(const TickClock &clock = TickClock::System(), QObject *parent = nullptr);
    ~TComPort() override;

    // Line settings; stored, effective at the next opening.
    void SetComNumber(int number) { m_comNumber = number; }
    int ComNumber() const { return m_comNumber; }
    void SetBaud(int baud) { m_baud = baud; }
    int Baud() const { return m_baud; }
    void SetDataBits(int bits) { m_dataBits = bits; }
    int DataBits() const { return m_dataBits; }
    void SetStopBits(int bits) { m_stopBits = bits; }
    int StopBits() const { return m_stopBits; }
    void SetParity(ParityKind parity) { m_parity = parity; }
    ParityKind Parity() const { return m_parity; }
    void SetXOnChar(int code) { m_xOnChar = code & 0xFF; }
    int XOnChar() const { return m_xOnChar; }
    void SetXOffChar(int code) { m_xOffChar = code & 0xFF; }
    int XOffChar() const { return m_xOffChar; }
    void SetHWFlowOptions(HWFlowOptionSet options) { m_hwFlow = options; }
    HWFlowOptionSet HWFlowOptions() const { return m_hwFlow; }
    void SetSWFlowOptions(SWFlowMode mode) { m_swFlow = mode; }
    SWFlowMode SWFlowOptions() const { return m_swFlow; }

    // Names of a diagnostic log and trace (at most 255 characters); stored only, since this
    // component writes neither.
    void SetLogName(const QString &name) { m_logName = name.left(MaxDiagnosticName); }
    QString LogName() const { return m_logName; }
    void SetTraceName(const QString &name) { m_traceName = name.left(MaxDiagnosticName); }
    QString TraceName() const { return m_traceName; }

    // When true, a data operation on the closed port opens it first; when false, nothing
    // opens the port but SetOpen(true).
    void SetAutoOpen(bool autoOpen) { m_autoOpen = autoOpen; }
    bool AutoOpen() const { return m_autoOpen; }

    // true: opens the device with the stored settings and emits OnPortOpen, or throws
    // ComPortError. false: closes it, drops triggers and buffers, emits OnPortClose.
    void SetOpen(bool open);
    bool Open() const { return m_serial.isOpen(); }
    // True when the last closing came from the device (pulled, hung up, failed), not from
    // SetOpen(false).
    bool DeviceLost() const { return m_deviceLost; }
    // Why the last opening failed, in the operator's words; state Closed after a good one.
    const SerialProblem &OpenProblem() const { return m_openProblem; }
    // The device the port number stands for on this system.
    QString DeviceName() const;

    void SetAvailThreshold(int count);
    // A trigger on a text of at most 21 characters (an empty text never matches); throws for
    // a longer text or a closed port.
    TriggerHandle RegisterTextTrigger(const QString &text, bool ignoreCase);
    // An inactive timer trigger; throws on a closed port.
    TriggerHandle RegisterTimerTrigger();
    // (Re)starts a timer trigger: it fires once when `ticks` ticks have passed; arming again
    // before that replaces the remaining time; 0 ticks keeps the count given last.
    void ArmTimerTrigger(TriggerHandle handle, qint32 ticks, bool activate);
    // Drops a trigger; does nothing for a closed port or an unknown handle.
    void UnregisterTrigger(TriggerHandle handle);

    // Appends the text (code page 1252) to the output buffer at once, without waiting; throws
    // when fewer bytes are free than the text needs or the port is closed.
    void WriteText(const QString &text);
    // Takes the next received character out of the input buffer; throws when none waits.
    QChar ReadChar();
    // Takes the next `count` received characters at once (fewer when fewer wait); throws
    // when none waits.
    QString ReadText(int count);
    // Received characters waiting to be read.
    int InputCount() const { return m_input.Count(); }
    // Bytes written but not yet on the line: held here, in Qt's buffer and in the driver's
    // queue. 0 while closed.
    int OutputPending() const;
    // OutSize minus OutputPending, never below 0; OutSize while closed.
    int OutputFree() const;
    // True when nothing written waits any more: nothing is pending, and where the driver
    // can tell, the line's transmitter is empty too. True while closed.
    bool OutputDrained() const;
    // Milliseconds the pending bytes need on the line at the configured speed and framing.
    int OutputDrainMilliseconds() const;
    // Throws away what was written but has not gone out (ours, Qt's, the driver's) and
    // returns how many bytes that were.
    int DiscardOutput();
    // Bytes that were still pending when the port last closed: closing discards them, so
    // that the line settings are never put back while bytes still go out.
    int OutputDiscardedAtClose() const { return m_discardedAtClose; }

    // With DSR required, at most this many bytes (or one whole text of WriteText, when that
    // is longer) are handed to Qt and the driver at a time: a machine that drops DSR stops
    // the output within that amount. The rest waits here.
    static constexpr int DsrHoldBytes = 64;
    // Reads the modem lines; tests replace the device's lines (a pseudo-terminal has none).
    using ModemLineReader = std::function<QSerialPort::PinoutSignals()>;
    void SetModemLineReader(ModemLineReader reader) { m_modemLines = std::move(reader); }

    // True when the port can be opened now, or opening fails only because another program
    // holds it; false for port number 0 and for a device that does not exist.
    bool ProbePort(int comNumber) const;

    const TickClock &Clock() const { return m_clock; }

    // The program's own handlers of OnTriggerAvail and OnTriggerData, called directly and
    // before the signals: these events come several times for every received line, and a
    // direct call costs a fraction of a signal. Other listeners use the signals.
    using AvailHandler = std::function<void(int count)>;
    using DataHandler = std::function<void(TriggerHandle handle)>;
    void SetInputHandlers(AvailHandler avail, DataHandler data);

signals:
    void OnTriggerAvail(int count);
    void OnTriggerData(TComPort::TriggerHandle handle);
    void OnTriggerTimer(TComPort::TriggerHandle handle);
    void OnPortOpen();
    void OnPortClose();

private:
    struct TimerTrigger
    {
        TriggerHandle handle;
        qint32 ticks;
        qint32 startTick;
        bool active;
    };

    void OpenDevice();
    void ConfigureLine();
    void CloseDevice(bool lost);
    void RequireOpen();
    TriggerHandle NextHandle();

    void PullInput();
    void DeliverInput();
    void ReleaseInputHold();

    void PumpOutput();
    bool OutputHeldByDsr();
    int DriverOutputQueue() const;
    bool TransmitterEmpty() const;
    bool IsPseudoTerminal() const;

    void RescheduleTimers();
    void RescheduleTimers(qint32 now);
    void FireTimers();

    void SerialError(QSerialPort::SerialPortError error);
    void HandleDeviceLoss();

    const TickClock &m_clock;
    QSerialPort m_serial;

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

    ComPortInput m_input;
    int m_availThreshold = 1;
    AvailHandler m_availHandler;
    DataHandler m_dataHandler;
    bool m_inputHeld = false; // input waits with Qt and the driver until the program reads
    bool m_delivering = false;
    int m_pulling = 0; // PullInput runs (nested when a handler lets the event loop run)

    QByteArray m_output;                 // held back while DSR is required (see DsrHoldBytes)
    std::deque<qsizetype> m_outputTexts; // sizes of the texts in m_output, first one first
    QTimer m_outputPoll;                 // looks again while output is held here
    ModemLineReader m_modemLines;
    int m_discardedAtClose = 0;

    std::vector<TimerTrigger> m_timerTriggers;
    TriggerHandle m_lastHandle = 0;
    TickAlarm m_timerAlarm;
};
