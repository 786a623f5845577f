#include "transfer/ComPort.h"

#include "library/ApplicationError.h"
#include "library/Cp1252.h"
#include "platform/PlatformPaths.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

QSerialPort::Parity QtParity(ParityKind parity)
{
    switch (parity) {
    case ParityKind::Odd:
        return QSerialPort::OddParity;
    case ParityKind::Even:
        return QSerialPort::EvenParity;
    case ParityKind::Mark:
        return QSerialPort::MarkParity;
    case ParityKind::Space:
        return QSerialPort::SpaceParity;
    case ParityKind::None:
        break;
    }
    return QSerialPort::NoParity;
}

// Runs an event handler from the event loop. An error that escapes a handler is shown as the
// application's error report; it must not unwind through Qt's event loop.
template <typename Emit> void Guarded(Emit emitEvent)
{
    try {
        emitEvent();
    } catch (const ComPortError &error) {
        ShowApplicationError(error.message());
    } catch (const std::exception &error) {
        ShowApplicationError(QString::fromStdString(error.what()));
    }
}

} // namespace

ComPortError::ComPortError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TComPort::TComPort(const TickClock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_timerAlarm(clock)
{
    // Qt keeps at most this much for us; beyond it the driver's buffer and its flow control
    // hold the machine.
    m_serial.setReadBufferSize(InSize);
    connect(&m_serial, &QSerialPort::readyRead, this, &TComPort::PullInput);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &TComPort::SerialError);
    connect(&m_timerAlarm, &TickAlarm::Reached, this, &TComPort::FireTimers);
    // Held output moves on as the driver sends: it tells nobody, so look again soon.
    m_outputPoll.setInterval(10);
    connect(&m_outputPoll, &QTimer::timeout, this, &TComPort::PumpOutput);
}

TComPort::~TComPort()
{
    // No events from a port that is going away.
    blockSignals(true);
    if (m_serial.isOpen())
        CloseDevice(false);
}

QString TComPort::DeviceName() const
{
    return PlatformPaths::SerialDeviceName(m_comNumber);
}

// ---- opening and closing -----------------------------------------------------------------

void TComPort::SetOpen(bool open)
{
    if (open == m_serial.isOpen())
        return;
    if (open) {
        OpenDevice();
        emit OnPortOpen();
    } else {
        CloseDevice(false);
    }
}

void TComPort::OpenDevice()
{
    const QString device = DeviceName();
    if (device.isEmpty())
        throw ComPortError(QStringLiteral("Die Schnittstelle COM%1 gibt es nicht.").arg(m_comNumber));
    m_serial.setPortName(device);
    if (!m_serial.open(QIODevice::ReadWrite)) {
        m_openProblem = SerialProblem(
            SerialProblem::gather(m_comNumber, device, m_serial.error(), m_serial.errorString()));
        m_serial.clearError();
        throw ComPortError(m_openProblem.message());
    }
    m_openProblem = SerialProblem();
    m_openDevice = device;
    m_deviceLost = false;
    m_lossPending = false;
    try {
        ConfigureLine();
    } catch (...) {
        m_serial.close();
        throw;
    }
}

void TComPort::ConfigureLine()
{
    const bool rtsCts = (m_hwFlow & (HwUseRTS | HwRequireCTS)) != 0;
    // A pseudo-terminal carries bytes without framing and keeps 8 bits without parity
    // whatever it is asked; that refusal is no reason to keep the port closed.
    const bool framed = !IsPseudoTerminal();
    const bool ok =
        m_serial.setBaudRate(m_baud) &&
        (m_serial.setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(m_dataBits, 5, 8))) || !framed) &&
        (m_serial.setParity(QtParity(m_parity)) || !framed) &&
        m_serial.setStopBits(m_stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        m_serial.setFlowControl(rtsCts ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (!ok) {
        const QString text =
            QStringLiteral("Die Schnittstelle COM%1 (%2) nimmt die Einstellungen nicht an (%3).")
                .arg(m_comNumber)
                .arg(m_openDevice, m_serial.errorString());
        m_serial.clearError();
        throw ComPortError(text);
    }
    m_serial.clearError();
#ifdef Q_OS_UNIX
    // XON/XOFF per direction and with the configured characters: the driver does the
    // handshake (and swallows the two characters) only in the directions switched on.
    termios tio{};
    if (::tcgetattr(m_serial.handle(), &tio) == 0) {
        const bool transmit = m_swFlow == SWFlowMode::Transmit || m_swFlow == SWFlowMode::Both;
        const bool receive = m_swFlow == SWFlowMode::Receive || m_swFlow == SWFlowMode::Both;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (transmit)
            tio.c_iflag |= IXON;
        if (receive)
            tio.c_iflag |= IXOFF;
        tio.c_cc[VSTART] = static_cast<cc_t>(m_xOnChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(m_xOffChar);
        ::tcsetattr(m_serial.handle(), TCSANOW, &tio);
    }
#else
    if (m_swFlow != SWFlowMode::None && !rtsCts)
        m_serial.setFlowControl(QSerialPort::SoftwareControl);
#endif
    // Both control lines go up at opening. Devices without modem lines (pseudo-terminals)
    // refuse this; the port works all the same.
    m_serial.setDataTerminalReady(true);
    if (!rtsCts)
        m_serial.setRequestToSend(true);
    m_serial.clearError();
}

void TComPort::CloseDevice(bool lost)
{
    m_timerAlarm.Disarm();
    m_outputPoll.stop();
    // Qt puts the line settings of before the opening back at once: bytes still queued
    // would go out with them. The close waits for the output to drain where it can; what is
    // left now is dropped and counted.
    m_discardedAtClose = DiscardOutput();
    m_serial.close();
    m_serial.clearError();
    m_openDevice.clear();
    m_deviceLost = lost;
    m_lossPending = false;

    m_input.Clear();
    m_timerTriggers.clear();
    m_inputHeld = false;

    emit OnPortClose();
}

void TComPort::RequireOpen()
{
    if (!m_serial.isOpen() && m_autoOpen)
        SetOpen(true);
    if (!m_serial.isOpen())
        throw ComPortError(QStringLiteral("Die Schnittstelle COM%1 ist nicht geöffnet.").arg(m_comNumber));
}

bool TComPort::ProbePort(int comNumber) const
{
    if (comNumber <= 0)
        return false;
    const QString device = PlatformPaths::SerialDeviceName(comNumber);
    if (device.isEmpty())
        return false;
    if (m_serial.isOpen() && device == m_openDevice)
        return true;
    QSerialPort probe;
    probe.setPortName(device);
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return true;
    }
    return probe.error() == QSerialPort::PermissionError;
}

// ---- triggers ----------------------------------------------------------------------------

TComPort::TriggerHandle TComPort::NextHandle()
{
    auto inUse = [this](TriggerHandle h) {
        return m_input.HasTrigger(h) || std::any_of(m_timerTriggers.begin(), m_timerTriggers.end(),
                                                    [h](const TimerTrigger &t) { return t.handle == h; });
    };
    // Handles keep counting across openings, so a handle from an earlier opening does not
    // name a trigger of this one.
    do {
        ++m_lastHandle;
    } while (m_lastHandle == 0 || inUse(m_lastHandle));
    return m_lastHandle;
}

void TComPort::SetAvailThreshold(int count)
{
    m_availThreshold = std::max(1, count);
}

TComPort::TriggerHandle TComPort::RegisterTextTrigger(const QString &text, bool ignoreCase)
{
    if (text.size() > MaxTriggerText)
        throw ComPortError(QStringLiteral("Der Trigger-Text \"%1\" ist länger als %2 Zeichen.")
                               .arg(text)
                               .arg(MaxTriggerText));
    RequireOpen();
    const TriggerHandle handle = NextHandle();
    m_input.AddTrigger(handle, Cp1252::Encode(text), ignoreCase);
    return handle;
}

TComPort::TriggerHandle TComPort::RegisterTimerTrigger()
{
    RequireOpen();
    const TriggerHandle handle = NextHandle();
    m_timerTriggers.push_back({handle, 0, 0, false});
    return handle;
}

void TComPort::ArmTimerTrigger(TriggerHandle handle, qint32 ticks, bool activate)
{
    RequireOpen();
    auto it = std::find_if(m_timerTriggers.begin(), m_timerTriggers.end(),
                           [handle](const TimerTrigger &t) { return t.handle == handle; });
    if (it == m_timerTriggers.end())
        throw ComPortError(QStringLiteral("Unbekannter Timer-Trigger %1.").arg(handle));
    if (ticks > 0)
        it->ticks = std::min(ticks, MaxCountdownTicks);
    const qint32 now = m_clock.Now();
    it->startTick = now;
    it->active = activate;
    RescheduleTimers(now);
}

void TComPort::UnregisterTrigger(TriggerHandle handle)
{
    if (!m_serial.isOpen())
        return;
    m_input.RemoveTrigger(handle);
    std::erase_if(m_timerTriggers, [handle](const TimerTrigger &t) { return t.handle == handle; });
    RescheduleTimers();
}

void TComPort::RescheduleTimers()
{
    RescheduleTimers(m_clock.Now());
}

void TComPort::RescheduleTimers(qint32 now)
{
    bool any = false;
    qint32 soonest = 0;
    qint32 soonestWait = 0;
    for (const TimerTrigger &t : m_timerTriggers) {
        if (!t.active)
            continue;
        const qint32 due =
            static_cast<qint32>(static_cast<quint32>(t.startTick) + static_cast<quint32>(t.ticks));
        const qint32 wait = static_cast<qint32>(static_cast<quint32>(due) - static_cast<quint32>(now));
        if (!any || wait < soonestWait) {
            any = true;
            soonest = due;
            soonestWait = wait;
        }
    }
    if (any)
        m_timerAlarm.ArmAt(soonest);
    else
        m_timerAlarm.Disarm();
}

void TComPort::FireTimers()
{
    std::vector<TriggerHandle> due;
    const qint32 now = m_clock.Now();
    for (const TimerTrigger &t : m_timerTriggers) {
        const qint32 at =
            static_cast<qint32>(static_cast<quint32>(t.startTick) + static_cast<quint32>(t.ticks));
        if (t.active && TickReached(now, at))
            due.push_back(t.handle);
    }
    for (TriggerHandle handle : due) {
        // A handler before this one may have re-armed, dropped or closed it.
        auto it = std::find_if(m_timerTriggers.begin(), m_timerTriggers.end(),
                               [handle](const TimerTrigger &t) { return t.handle == handle; });
        if (it == m_timerTriggers.end() || !it->active)
            continue;
        const qint32 at =
            static_cast<qint32>(static_cast<quint32>(it->startTick) + static_cast<quint32>(it->ticks));
        if (!TickReached(m_clock.Now(), at))
            continue;
        it->active = false;
        Guarded([&] { emit OnTriggerTimer(handle); });
    }
    if (m_serial.isOpen())
        RescheduleTimers();
}

// ---- input -------------------------------------------------------------------------------

void TComPort::PullInput()
{
    ++m_pulling;
    const auto done = qScopeGuard([this] { --m_pulling; });
    // Takes what Qt holds as far as the input buffer has room, and delivers it. When the
    // handlers have read enough to release the hold, the rest is taken at once rather than
    // at another turn of the event loop.
    do {
        if (!m_serial.isOpen() || m_lossPending)
            return;
        const qint64 room = BufferFull - InputCount();
        if (room <= 0) {
            // Leave the rest with Qt and the driver, whose flow control holds the machine.
            if (!m_inputHeld && (m_hwFlow & HwUseDTR))
                m_serial.setDataTerminalReady(false);
            m_inputHeld = true;
            return;
        }
        const QByteArray bytes = m_serial.read(room);
        m_input.Append(bytes);
        if (m_serial.bytesAvailable() > 0 && InputCount() >= BufferFull)
            m_inputHeld = true;
        DeliverInput();
    } while (!m_inputHeld && m_serial.isOpen() && m_serial.bytesAvailable() > 0);
}

void TComPort::DeliverInput()
{
    // One delivery at a time: a handler that lets the event loop run must not see the
    // events after its own before it has returned.
    if (m_delivering)
        return;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });

    while (m_serial.isOpen()) {
        const ComPortInput::Event event = m_input.NextEvent(m_availThreshold);
        if (event.kind == ComPortInput::Event::Available)
            Guarded([&] {
                if (m_availHandler)
                    m_availHandler(event.count);
                emit OnTriggerAvail(event.count);
            });
        else if (event.kind == ComPortInput::Event::Data)
            Guarded([&] {
                if (m_dataHandler)
                    m_dataHandler(event.handle);
                emit OnTriggerData(event.handle);
            });
        else
            break;
    }
}

void TComPort::SetInputHandlers(AvailHandler avail, DataHandler data)
{
    m_availHandler = std::move(avail);
    m_dataHandler = std::move(data);
}

QChar TComPort::ReadChar()
{
    RequireOpen();
    if (m_input.Count() == 0)
        throw ComPortError(QStringLiteral("Der Eingangspuffer ist leer."));
    const unsigned char byte = m_input.Take();
    if (m_inputHeld && m_input.Count() <= BufferResume)
        ReleaseInputHold();
    return ComPortInput::Character(byte);
}

QString TComPort::ReadText(int count)
{
    RequireOpen();
    if (m_input.Count() == 0)
        throw ComPortError(QStringLiteral("Der Eingangspuffer ist leer."));
    QString text = m_input.TakeText(count);
    if (m_inputHeld && m_input.Count() <= BufferResume)
        ReleaseInputHold();
    return text;
}

void TComPort::ReleaseInputHold()
{
    m_inputHeld = false;
    if (m_hwFlow & HwUseDTR)
        m_serial.setDataTerminalReady(true);
    m_serial.clearError();
    // Within PullInput the loop there takes the rest.
    if (m_pulling == 0)
        QMetaObject::invokeMethod(this, &TComPort::PullInput, Qt::QueuedConnection);
}

// ---- output ------------------------------------------------------------------------------

void TComPort::WriteText(const QString &text)
{
    RequireOpen();
    const QByteArray bytes = Cp1252::Encode(text);
    const int free = OutputFree();
    if (bytes.size() > free)
        throw ComPortError(QStringLiteral("Im Ausgangspuffer sind nur %1 Zeichen frei, %2 werden gebraucht.")
                               .arg(free)
                               .arg(bytes.size()));
    if (bytes.isEmpty())
        return;
    m_output.append(bytes);
    m_outputTexts.push_back(bytes.size());
    PumpOutput();
}

// Hands held output to Qt, which writes it to the driver. Without DSR flow all of it goes at
// once. With DSR flow nothing goes while DSR is low, and no more than one text or
// DsrHoldBytes is on its way at a time: what the driver holds goes out even after the
// machine has dropped DSR.
void TComPort::PumpOutput()
{
    if (!m_serial.isOpen() || m_output.isEmpty()) {
        m_outputPoll.stop();
        return;
    }
    qint64 take = m_output.size();
    if (m_hwFlow & HwRequireDSR) {
        if (OutputHeldByDsr()) {
            m_outputPoll.start();
            return;
        }
        const qint64 onTheWay = m_serial.bytesToWrite() + DriverOutputQueue();
        const qint64 text = m_outputTexts.empty() ? 0 : m_outputTexts.front();
        const qint64 allowed = std::max<qint64>(DsrHoldBytes, text);
        take = std::min(take, allowed - onTheWay);
    }
    if (take > 0) {
        const qint64 written = m_serial.write(m_output.constData(), take);
        if (written > 0) {
            m_output.remove(0, written);
            for (qint64 left = written; left > 0 && !m_outputTexts.empty();) {
                const qint64 part = std::min(left, m_outputTexts.front());
                left -= part;
                if ((m_outputTexts.front() -= part) == 0)
                    m_outputTexts.pop_front();
            }
        }
    }
    if (m_output.isEmpty())
        m_outputPoll.stop();
    else if (!m_outputPoll.isActive())
        m_outputPoll.start();
}

bool TComPort::OutputHeldByDsr()
{
    const QSerialPort::PinoutSignals pins = m_modemLines ? m_modemLines() : m_serial.pinoutSignals();
    if (!m_modemLines && m_serial.error() != QSerialPort::NoError) {
        // No modem lines to read (a pseudo-terminal): nothing can hold the output.
        m_serial.clearError();
        return false;
    }
    return !(pins & QSerialPort::DataSetReadySignal);
}

bool TComPort::IsPseudoTerminal() const
{
#ifdef Q_OS_LINUX
    // Unix 98 pseudo-terminal slaves have the major numbers 136 to 143.
    struct stat info
    {
    };
    if (::fstat(m_serial.handle(), &info) == 0 && S_ISCHR(info.st_mode))
        return major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
#endif
    return false;
}

int TComPort::DriverOutputQueue() const
{
#ifdef Q_OS_UNIX
    int queued = 0;
    if (m_serial.isOpen() && ::ioctl(m_serial.handle(), TIOCOUTQ, &queued) == 0)
        return std::max(0, queued);
#elif defined(Q_OS_WIN)
    COMSTAT status{};
    DWORD errors = 0;
    if (m_serial.isOpen() && ::ClearCommError(m_serial.handle(), &errors, &status))
        return int(status.cbOutQue);
#endif
    return 0;
}

int TComPort::OutputPending() const
{
    if (!m_serial.isOpen())
        return 0;
    return int(m_output.size() + m_serial.bytesToWrite()) + DriverOutputQueue();
}

int TComPort::OutputFree() const
{
    if (!m_serial.isOpen())
        return OutSize;
    return std::max(0, OutSize - OutputPending());
}

bool TComPort::TransmitterEmpty() const
{
#if defined(Q_OS_LINUX) && defined(TIOCSERGETLSR)
    // The UART's own FIFO and shift register, which the driver's queue does not count. Only
    // some drivers know it (not USB adapters, not pseudo-terminals): the others count as empty.
    unsigned int status = 0;
    if (::ioctl(m_serial.handle(), TIOCSERGETLSR, &status) == 0)
        return (status & TIOCSER_TEMT) != 0;
#endif
    return true;
}

bool TComPort::OutputDrained() const
{
    return !m_serial.isOpen() || (OutputPending() == 0 && TransmitterEmpty());
}

int TComPort::OutputDrainMilliseconds() const
{
    const int parityBits = m_parity == ParityKind::None ? 0 : 1;
    const int bitsPerCharacter = 1 + std::clamp(m_dataBits, 5, 8) + parityBits + (m_stopBits == 2 ? 2 : 1);
    const qint64 bits = qint64(OutputPending()) * bitsPerCharacter;
    return int(std::min<qint64>(bits * 1000 / std::max(1, m_baud), std::numeric_limits<int>::max()));
}

int TComPort::DiscardOutput()
{
    if (!m_serial.isOpen())
        return 0;
    const int pending = OutputPending();
    m_output.clear();
    m_outputTexts.clear();
    m_outputPoll.stop();
    m_serial.clear(QSerialPort::Output);
    m_serial.clearError();
    return pending;
}

// ---- failures ----------------------------------------------------------------------------

void TComPort::SerialError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::UnsupportedOperationError: // modem lines of a pseudo-terminal
    case QSerialPort::TimeoutError:
        return;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        // A device that hung up or went away: Qt reports it as one or the other, often more
        // than once. Close once, from the event loop, not inside Qt's notifier.
        if (m_serial.isOpen() && !m_lossPending) {
            m_lossPending = true;
            QMetaObject::invokeMethod(this, &TComPort::HandleDeviceLoss, Qt::QueuedConnection);
        }
        return;
    default:
        return;
    }
}

void TComPort::HandleDeviceLoss()
{
    if (!m_serial.isOpen() || !m_lossPending)
        return;
    Guarded([this] { CloseDevice(true); });
}
