#include "transfer/SerialPort.h"

#include "library/Cp1252.h"
#include "platform/PlatformPaths.h"

#include "transfer/SerialDeviceTransport.h"
#include "transfer/TcpAddress.h"
#include "transfer/TcpTransport.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QSerialPort>

#include <algorithm>
#include <limits>

// Runs an event handler from the event loop. An error that escapes a handler goes to the
// port's owner as errorOccurred; it must not unwind through Qt's event loop.
template <typename Emit> void SerialPort::guarded(Emit emitEvent)
{
    try {
        emitEvent();
    } catch (const SerialPortError &error) {
        emit errorOccurred(error.message());
    } catch (const std::exception &error) {
        emit errorOccurred(QString::fromStdString(error.what()));
    }
}

SerialPort::SerialPort(const TickClock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_timerAlarm(clock)
{
    useTransportFor(QString());
    connect(&m_timerAlarm, &TickAlarm::reached, this, &SerialPort::fireTimers);
    // Held output moves on as the driver sends: it tells nobody, so look again soon.
    m_outputPoll.setInterval(10);
    connect(&m_outputPoll, &QTimer::timeout, this, &SerialPort::pumpOutput);
    m_readRest.setSingleShot(true);
    connect(&m_readRest, &QTimer::timeout, this, &SerialPort::endReadRest);
}

SerialPort::~SerialPort()
{
    // No events from a port that is going away.
    blockSignals(true);
    if (isOpen())
        closeDevice(false);
}

// A serial device or a device server, as the name says. The transport stays from one
// opening to the next while the kind of device does.
void SerialPort::useTransportFor(const QString &device)
{
    const bool tcp = TcpAddress::isTcpDevice(device);
    if (m_transport && tcp == m_tcpTransport)
        return;
    // The transport reads at most InSize ahead of us; beyond it the driver's buffer and its
    // flow control (the network's, for a device server) hold the machine.
    if (tcp)
        m_transport = std::make_unique<TcpTransport>(InSize);
    else
        m_transport = std::make_unique<SerialDeviceTransport>(InSize);
    m_tcpTransport = tcp;
    connect(m_transport.get(), &SerialTransport::readyRead, this, &SerialPort::pullInput);
    connect(m_transport.get(), &SerialTransport::failed, this, &SerialPort::onTransportFailure);
}

QString SerialPort::deviceName() const
{
    return PlatformPaths::serialDeviceName(m_comNumber);
}

// ---- opening and closing -----------------------------------------------------------------

void SerialPort::setOpen(bool open)
{
    if (open == isOpen()) {
        if (!open)
            m_transport->cancelOpening();
        return;
    }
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
    useTransportFor(device);
    if (!m_transport->open(m_comNumber, device)) {
        m_openProblem = m_transport->openProblem();
        throw SerialPortError(m_openProblem.message());
    }
    m_openProblem = SerialProblem();
    m_openDevice = device;
    m_deviceLost = false;
    m_lossPending = false;
    SerialTransport::LineSettings settings;
    settings.baud = m_baud;
    settings.dataBits = m_dataBits;
    settings.stopBits = m_stopBits;
    settings.parity = m_parity;
    settings.xOnChar = m_xOnChar;
    settings.xOffChar = m_xOffChar;
    settings.hwFlow = m_hwFlow;
    settings.swFlow = m_swFlow;
    QString errorText;
    if (!m_transport->configureLine(settings, &errorText)) {
        const QString text =
            QStringLiteral("Die Schnittstelle COM%1 (%2) nimmt die Einstellungen nicht an (%3).")
                .arg(m_comNumber)
                .arg(m_openDevice, errorText);
        m_transport->close();
        throw SerialPortError(text);
    }
    // A device server's machine may have sent while the connection waited for this opening.
    if (m_transport->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SerialPort::pullInput, Qt::QueuedConnection);
}

void SerialPort::closeDevice(bool lost)
{
    m_timerAlarm.disarm();
    m_readRest.stop();
    m_outputPoll.stop();
    // Qt puts the line settings of before the opening back at once: bytes still queued
    // would go out with them. The close waits for the output to drain where it can; what is
    // left now is dropped and counted.
    m_discardedAtClose = discardOutput();
    m_transport->close();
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
    if (!isOpen() && m_autoOpen)
        setOpen(true);
    if (!isOpen())
        throw SerialPortError(QStringLiteral("Die Schnittstelle COM%1 ist nicht geöffnet.").arg(m_comNumber));
}

bool SerialPort::probePort(int comNumber) const
{
    if (comNumber <= 0)
        return false;
    const QString device = PlatformPaths::serialDeviceName(comNumber);
    if (device.isEmpty())
        return false;
    if (isOpen() && device == m_openDevice)
        return true;
    if (TcpAddress::isTcpDevice(device))
        return TcpAddress::parse(device).has_value();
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
    if (!isOpen())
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
    // Bytes that reached the system before the deadline count as having come in time: a
    // countdown of silence must not run out while they wait behind a busy event loop.
    if (!m_inputHeld && !m_delivering && !m_lossPending && isOpen())
        m_transport->takeWaitingInput();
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
        guarded([&] { emit timerTriggerFired(handle); });
    }
    if (isOpen())
        rescheduleTimers();
}

// ---- input -------------------------------------------------------------------------------

void SerialPort::pullInput()
{
    ++m_pulling;
    qint64 taken = 0;
    const auto done = qScopeGuard([&] {
        --m_pulling;
        restAfterRead(taken);
    });
    // Takes what the transport holds as far as the input buffer has room, and delivers it. When the
    // handlers have read enough to release the hold, the rest is taken at once rather than
    // at another turn of the event loop.
    do {
        if (!isOpen() || m_lossPending)
            return;
        const qint64 room = BufferFull - inputCount();
        if (room <= 0) {
            // Leave the rest with the transport and the driver, whose flow control holds the machine.
            if (!m_inputHeld && (m_hwFlow & HwUseDTR))
                m_transport->setDataTerminalReady(false);
            m_inputHeld = true;
            return;
        }
        const QByteArray bytes = m_transport->read(room);
        taken += bytes.size();
        if (!bytes.isEmpty() && watching())
            emit bytesReceived(bytes);
        m_input.append(bytes);
        if (m_transport->bytesAvailable() > 0 && inputCount() >= BufferFull)
            m_inputHeld = true;
        deliverInput();
    } while (!m_inputHeld && isOpen() && m_transport->bytesAvailable() > 0);
}

// A line that brings bytes at its pace is not watched: a rest timer takes what gathered in the
// driver meanwhile, and only a line that has gone quiet is watched again. So the reading costs
// one wake-up per rest, without switching the watch on and off for every read.
void SerialPort::restAfterRead(qint64 bytesTaken)
{
    // Only the outermost read decides.
    if (m_pulling > 0 || bytesTaken <= 0)
        return;
    constexpr qint64 Second = 1000 * 1000 * 1000;
    const qint64 sinceRead = m_sinceRead.isValid() ? std::min(m_sinceRead.nsecsElapsed(), Second) : Second;
    m_sinceRead.start();
    const bool flood = bytesTaken * Second >= RestBelowBytesPerSecond * sinceRead;
    // The first bytes after a quiet line may start a flood, which a rest would hold back: the
    // next read tells the line's pace.
    const bool afterQuiet = sinceRead >= 2 * qint64(m_readRestMs) * 1000 * 1000;
    // Held input is taken up by readChar's release, which reads at once.
    if (flood || afterQuiet || m_readRestMs <= 0 || m_inputHeld || m_lossPending || !isOpen()) {
        m_readRest.stop();
        m_transport->setInputWatched(true);
        return;
    }
    // A transport that cannot stop watching is read at once, as without rests.
    if (m_transport->setInputWatched(false))
        m_readRest.start(m_readRestMs);
}

void SerialPort::endReadRest()
{
    if (!isOpen() || m_lossPending)
        return;
    // What gathered is read now, and that read decides on the next rest. A line that brought
    // nothing (or whose driver reports a failure) is watched again.
    m_transport->takeWaitingInput();
    if (!m_readRest.isActive())
        m_transport->setInputWatched(true);
}

void SerialPort::deliverInput()
{
    // One delivery at a time: a handler that lets the event loop run must not see the
    // events after its own before it has returned.
    if (m_delivering)
        return;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });

    while (isOpen()) {
        const SerialInputBuffer::Event event = m_input.nextEvent(m_availThreshold);
        if (event.kind == SerialInputBuffer::Event::Available)
            guarded([&] {
                if (m_availHandler)
                    m_availHandler(event.count);
                emit charactersAvailable(event.count);
            });
        else if (event.kind == SerialInputBuffer::Event::Data)
            guarded([&] {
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
        m_transport->setDataTerminalReady(true);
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
    if (!isOpen() || m_output.isEmpty()) {
        m_outputPoll.stop();
        return;
    }
    qint64 take = m_output.size();
    if (m_hwFlow & HwRequireDSR) {
        if (isOutputHeldByDsr()) {
            m_outputPoll.start();
            return;
        }
        const qint64 onTheWay = m_transport->bytesToWrite() + m_transport->driverOutputQueue();
        const qint64 text = m_outputTexts.empty() ? 0 : m_outputTexts.front();
        const qint64 allowed = std::max<qint64>(DsrHoldBytes, text);
        take = std::min(take, allowed - onTheWay);
    }
    if (take > 0) {
        const qint64 written = m_transport->write(m_output.constData(), take);
        if (written > 0) {
            if (watching())
                emit bytesSent(m_output.left(written));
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
    if (m_modemLines)
        return !(m_modemLines() & QSerialPort::DataSetReadySignal);
    // No modem lines to read (a pseudo-terminal, a device server): nothing can hold the output.
    return !m_transport->dataSetReady().value_or(true);
}

std::optional<QSerialPort::PinoutSignals> SerialPort::modemLines()
{
    if (!isOpen())
        return std::nullopt;
    if (m_modemLines)
        return m_modemLines();
    return m_transport->modemLines();
}

std::optional<LineErrorCounts> SerialPort::lineErrors()
{
    if (!isOpen())
        return std::nullopt;
    if (m_lineErrors)
        return m_lineErrors();
    return m_transport->lineErrors();
}

int SerialPort::outputPending() const
{
    if (!isOpen())
        return 0;
    return int(m_output.size() + m_transport->bytesToWrite()) + m_transport->driverOutputQueue();
}

int SerialPort::outputFree() const
{
    if (!isOpen())
        return OutSize;
    return std::max(0, OutSize - outputPending());
}

bool SerialPort::isOutputDrained() const
{
    return !isOpen() || (outputPending() == 0 && m_transport->isTransmitterEmpty());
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
    if (!isOpen())
        return 0;
    const int pending = outputPending();
    m_output.clear();
    m_outputTexts.clear();
    m_outputPoll.stop();
    m_transport->clearOutput();
    // What the transport could not call back (a socket's) still goes out.
    return pending - outputPending();
}

// ---- failures ----------------------------------------------------------------------------

void SerialPort::onTransportFailure()
{
    // Qt reports a device that hung up or went away more than once and from inside its
    // notifier: close once, from the event loop.
    if (isOpen() && !m_lossPending) {
        m_lossPending = true;
        QMetaObject::invokeMethod(this, &SerialPort::handleDeviceLoss, Qt::QueuedConnection);
    }
}

void SerialPort::handleDeviceLoss()
{
    if (!isOpen() || !m_lossPending)
        return;
    guarded([this] { closeDevice(true); });
}

// ---- line watching -----------------------------------------------------------------------

// A new watcher raises the flag; watching() lowers it once nothing listens any more. There is
// no disconnectNotify: Qt calls it with its connection lock held (even from a watcher's
// destructor), and asking Qt about connections there deadlocks.
void SerialPort::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&SerialPort::bytesReceived) ||
        signal == QMetaMethod::fromSignal(&SerialPort::bytesSent))
        m_lineWatched = true;
}

bool SerialPort::isLineWatched() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&SerialPort::bytesReceived)) ||
           isSignalConnected(QMetaMethod::fromSignal(&SerialPort::bytesSent));
}

// An unwatched line costs one test of the flag; a raised flag is checked again, since a
// watcher may have gone.
bool SerialPort::watching()
{
    if (m_lineWatched)
        m_lineWatched = isLineWatched();
    return m_lineWatched;
}
