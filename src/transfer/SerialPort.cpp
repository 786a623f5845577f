#include "transfer/SerialPort.h"

#include "library/ApplicationError.h"
#include "library/Cp1252.h"
#include "platform/LockOwnerName.h"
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
    } catch (const SerialPortError &error) {
        showApplicationError(error.message());
    } catch (const std::exception &error) {
        showApplicationError(QString::fromStdString(error.what()));
    }
}

} // namespace

SerialPort::SerialPort(const TickClock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_timerAlarm(clock)
{
    // Qt keeps at most this much for us; beyond it the driver's buffer and its flow control
    // hold the machine.
    m_serial.setReadBufferSize(InSize);
    connect(&m_serial, &QSerialPort::readyRead, this, &SerialPort::pullInput);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &SerialPort::onSerialError);
    connect(&m_timerAlarm, &TickAlarm::reached, this, &SerialPort::fireTimers);
    // Held output moves on as the driver sends: it tells nobody, so look again soon.
    m_outputPoll.setInterval(10);
    connect(&m_outputPoll, &QTimer::timeout, this, &SerialPort::pumpOutput);
}

SerialPort::~SerialPort()
{
    // No events from a port that is going away.
    blockSignals(true);
    if (m_serial.isOpen())
        closeDevice(false);
}

QString SerialPort::deviceName() const
{
    return PlatformPaths::serialDeviceName(m_comNumber);
}

// ---- opening and closing -----------------------------------------------------------------

void SerialPort::setOpen(bool open)
{
    if (open == m_serial.isOpen())
        return;
    if (open) {
        openDevice();
        emit opened();
    } else {
        closeDevice(false);
    }
}

void SerialPort::openDevice()
{
    const QString device = deviceName();
    if (device.isEmpty())
        throw SerialPortError(QStringLiteral("Die Schnittstelle COM%1 gibt es nicht.").arg(m_comNumber));
    m_serial.setPortName(device);
    bool opened = false;
    {
        const LockOwnerName lockOwner; // the device's lock holds against the program's other processes
        opened = m_serial.open(QIODevice::ReadWrite);
    }
    if (!opened) {
        m_openProblem = SerialProblem(
            SerialProblem::gather(m_comNumber, device, m_serial.error(), m_serial.errorString()));
        m_serial.clearError();
        throw SerialPortError(m_openProblem.message());
    }
    m_openProblem = SerialProblem();
    m_openDevice = device;
    m_deviceLost = false;
    m_lossPending = false;
    try {
        configureLine();
    } catch (...) {
        m_serial.close();
        throw;
    }
}

void SerialPort::configureLine()
{
    const bool rtsCts = (m_hwFlow & (HwUseRTS | HwRequireCTS)) != 0;
    // A pseudo-terminal carries bytes without framing and keeps 8 bits without parity
    // whatever it is asked; that refusal is no reason to keep the port closed.
    const bool framed = !isPseudoTerminal();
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
        throw SerialPortError(text);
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

void SerialPort::closeDevice(bool lost)
{
    m_timerAlarm.disarm();
    m_outputPoll.stop();
    // Qt puts the line settings of before the opening back at once: bytes still queued
    // would go out with them. The close waits for the output to drain where it can; what is
    // left now is dropped and counted.
    m_discardedAtClose = discardOutput();
    m_serial.close();
    m_serial.clearError();
    m_openDevice.clear();
    m_deviceLost = lost;
    m_lossPending = false;

    m_input.clear();
    m_timerTriggers.clear();
    m_inputHeld = false;

    emit closed();
}

void SerialPort::requireOpen()
{
    if (!m_serial.isOpen() && m_autoOpen)
        setOpen(true);
    if (!m_serial.isOpen())
        throw SerialPortError(QStringLiteral("Die Schnittstelle COM%1 ist nicht geöffnet.").arg(m_comNumber));
}

bool SerialPort::probePort(int comNumber) const
{
    if (comNumber <= 0)
        return false;
    const QString device = PlatformPaths::serialDeviceName(comNumber);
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

SerialPort::TriggerHandle SerialPort::nextHandle()
{
    auto inUse = [this](TriggerHandle h) {
        return m_input.hasTrigger(h) || std::any_of(m_timerTriggers.begin(), m_timerTriggers.end(),
                                                    [h](const TimerTrigger &t) { return t.handle == h; });
    };
    // Handles keep counting across openings, so a handle from an earlier opening does not
    // name a trigger of this one.
    do {
        ++m_lastHandle;
    } while (m_lastHandle == 0 || inUse(m_lastHandle));
    return m_lastHandle;
}

void SerialPort::setAvailThreshold(int count)
{
    m_availThreshold = std::max(1, count);
}

SerialPort::TriggerHandle SerialPort::registerTextTrigger(const QString &text, bool ignoreCase)
{
    if (text.size() > MaxTriggerText)
        throw SerialPortError(QStringLiteral("Der Trigger-Text \"%1\" ist länger als %2 Zeichen.")
                                  .arg(text)
                                  .arg(MaxTriggerText));
    requireOpen();
    const TriggerHandle handle = nextHandle();
    m_input.addTrigger(handle, Cp1252::encode(text), ignoreCase);
    return handle;
}

SerialPort::TriggerHandle SerialPort::registerTimerTrigger()
{
    requireOpen();
    const TriggerHandle handle = nextHandle();
    m_timerTriggers.push_back({handle, 0, 0, false});
    return handle;
}

void SerialPort::armTimerTrigger(TriggerHandle handle, qint32 ticks, bool activate)
{
    requireOpen();
    auto it = std::find_if(m_timerTriggers.begin(), m_timerTriggers.end(),
                           [handle](const TimerTrigger &t) { return t.handle == handle; });
    if (it == m_timerTriggers.end())
        throw SerialPortError(QStringLiteral("Unbekannter Timer-Trigger %1.").arg(handle));
    if (ticks > 0)
        it->ticks = std::min(ticks, MaxCountdownTicks);
    const qint32 now = m_clock.now();
    it->startTick = now;
    it->active = activate;
    rescheduleTimers(now);
}

void SerialPort::unregisterTrigger(TriggerHandle handle)
{
    if (!m_serial.isOpen())
        return;
    m_input.removeTrigger(handle);
    std::erase_if(m_timerTriggers, [handle](const TimerTrigger &t) { return t.handle == handle; });
    rescheduleTimers();
}

void SerialPort::rescheduleTimers()
{
    rescheduleTimers(m_clock.now());
}

void SerialPort::rescheduleTimers(qint32 now)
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
        m_timerAlarm.armAt(soonest);
    else
        m_timerAlarm.disarm();
}

void SerialPort::fireTimers()
{
    std::vector<TriggerHandle> due;
    const qint32 now = m_clock.now();
    for (const TimerTrigger &t : m_timerTriggers) {
        const qint32 at =
            static_cast<qint32>(static_cast<quint32>(t.startTick) + static_cast<quint32>(t.ticks));
        if (t.active && tickReached(now, at))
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
        if (!tickReached(m_clock.now(), at))
            continue;
        it->active = false;
        Guarded([&] { emit timerTriggerFired(handle); });
    }
    if (m_serial.isOpen())
        rescheduleTimers();
}

// ---- input -------------------------------------------------------------------------------

void SerialPort::pullInput()
{
    ++m_pulling;
    const auto done = qScopeGuard([this] { --m_pulling; });
    // Takes what Qt holds as far as the input buffer has room, and delivers it. When the
    // handlers have read enough to release the hold, the rest is taken at once rather than
    // at another turn of the event loop.
    do {
        if (!m_serial.isOpen() || m_lossPending)
            return;
        const qint64 room = BufferFull - inputCount();
        if (room <= 0) {
            // Leave the rest with Qt and the driver, whose flow control holds the machine.
            if (!m_inputHeld && (m_hwFlow & HwUseDTR))
                m_serial.setDataTerminalReady(false);
            m_inputHeld = true;
            return;
        }
        const QByteArray bytes = m_serial.read(room);
        m_input.append(bytes);
        if (m_serial.bytesAvailable() > 0 && inputCount() >= BufferFull)
            m_inputHeld = true;
        deliverInput();
    } while (!m_inputHeld && m_serial.isOpen() && m_serial.bytesAvailable() > 0);
}

void SerialPort::deliverInput()
{
    // One delivery at a time: a handler that lets the event loop run must not see the
    // events after its own before it has returned.
    if (m_delivering)
        return;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });

    while (m_serial.isOpen()) {
        const SerialInputBuffer::Event event = m_input.nextEvent(m_availThreshold);
        if (event.kind == SerialInputBuffer::Event::Available)
            Guarded([&] {
                if (m_availHandler)
                    m_availHandler(event.count);
                emit charactersAvailable(event.count);
            });
        else if (event.kind == SerialInputBuffer::Event::Data)
            Guarded([&] {
                if (m_dataHandler)
                    m_dataHandler(event.handle);
                emit dataTriggerMatched(event.handle);
            });
        else
            break;
    }
}

void SerialPort::setInputHandlers(AvailHandler avail, DataHandler data)
{
    m_availHandler = std::move(avail);
    m_dataHandler = std::move(data);
}

QChar SerialPort::readChar()
{
    requireOpen();
    if (m_input.count() == 0)
        throw SerialPortError(QStringLiteral("Der Eingangspuffer ist leer."));
    const unsigned char byte = m_input.take();
    ++m_charactersRead;
    if (m_inputHeld && m_input.count() <= BufferResume)
        releaseInputHold();
    return SerialInputBuffer::character(byte);
}

QString SerialPort::readText(int count)
{
    requireOpen();
    if (m_input.count() == 0)
        throw SerialPortError(QStringLiteral("Der Eingangspuffer ist leer."));
    QString text = m_input.takeText(count);
    m_charactersRead += text.size();
    if (m_inputHeld && m_input.count() <= BufferResume)
        releaseInputHold();
    return text;
}

void SerialPort::releaseInputHold()
{
    m_inputHeld = false;
    if (m_hwFlow & HwUseDTR)
        m_serial.setDataTerminalReady(true);
    m_serial.clearError();
    // Within pullInput the loop there takes the rest.
    if (m_pulling == 0)
        QMetaObject::invokeMethod(this, &SerialPort::pullInput, Qt::QueuedConnection);
}

// ---- output ------------------------------------------------------------------------------

void SerialPort::writeText(const QString &text)
{
    requireOpen();
    const QByteArray bytes = Cp1252::encode(text);
    const int free = outputFree();
    if (bytes.size() > free)
        throw SerialPortError(
            QStringLiteral("Im Ausgangspuffer sind nur %1 Zeichen frei, %2 werden gebraucht.")
                .arg(free)
                .arg(bytes.size()));
    if (bytes.isEmpty())
        return;
    m_output.append(bytes);
    m_outputTexts.push_back(bytes.size());
    pumpOutput();
}

// Hands held output to Qt, which writes it to the driver. Without DSR flow all of it goes at
// once. With DSR flow nothing goes while DSR is low, and no more than one text or
// DsrHoldBytes is on its way at a time: what the driver holds goes out even after the
// machine has dropped DSR.
void SerialPort::pumpOutput()
{
    if (!m_serial.isOpen() || m_output.isEmpty()) {
        m_outputPoll.stop();
        return;
    }
    qint64 take = m_output.size();
    if (m_hwFlow & HwRequireDSR) {
        if (isOutputHeldByDsr()) {
            m_outputPoll.start();
            return;
        }
        const qint64 onTheWay = m_serial.bytesToWrite() + driverOutputQueue();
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

bool SerialPort::isOutputHeldByDsr()
{
    const QSerialPort::PinoutSignals pins = m_modemLines ? m_modemLines() : m_serial.pinoutSignals();
    if (!m_modemLines && m_serial.error() != QSerialPort::NoError) {
        // No modem lines to read (a pseudo-terminal): nothing can hold the output.
        m_serial.clearError();
        return false;
    }
    return !(pins & QSerialPort::DataSetReadySignal);
}

bool SerialPort::isPseudoTerminal() const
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

int SerialPort::driverOutputQueue() const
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

int SerialPort::outputPending() const
{
    if (!m_serial.isOpen())
        return 0;
    return int(m_output.size() + m_serial.bytesToWrite()) + driverOutputQueue();
}

int SerialPort::outputFree() const
{
    if (!m_serial.isOpen())
        return OutSize;
    return std::max(0, OutSize - outputPending());
}

bool SerialPort::isTransmitterEmpty() const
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

bool SerialPort::isOutputDrained() const
{
    return !m_serial.isOpen() || (outputPending() == 0 && isTransmitterEmpty());
}

int SerialPort::outputDrainMilliseconds() const
{
    const int parityBits = m_parity == ParityKind::None ? 0 : 1;
    const int bitsPerCharacter = 1 + std::clamp(m_dataBits, 5, 8) + parityBits + (m_stopBits == 2 ? 2 : 1);
    const qint64 bits = qint64(outputPending()) * bitsPerCharacter;
    return int(std::min<qint64>(bits * 1000 / std::max(1, m_baud), std::numeric_limits<int>::max()));
}

int SerialPort::discardOutput()
{
    if (!m_serial.isOpen())
        return 0;
    const int pending = outputPending();
    m_output.clear();
    m_outputTexts.clear();
    m_outputPoll.stop();
    m_serial.clear(QSerialPort::Output);
    m_serial.clearError();
    return pending;
}

// ---- failures ----------------------------------------------------------------------------

void SerialPort::onSerialError(QSerialPort::SerialPortError error)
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
            QMetaObject::invokeMethod(this, &SerialPort::handleDeviceLoss, Qt::QueuedConnection);
        }
        return;
    default:
        return;
    }
}

void SerialPort::handleDeviceLoss()
{
    if (!m_serial.isOpen() || !m_lossPending)
        return;
    Guarded([this] { closeDevice(true); });
}
