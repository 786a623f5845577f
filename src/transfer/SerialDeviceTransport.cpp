#include "transfer/SerialDeviceTransport.h"

#include "platform/LockFileHolder.h"
#include "platform/LockOwnerName.h"
#include "transfer/PortLock.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include "transfer/DeviceControlFlow.h"

#include <windows.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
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

} // namespace

SerialDeviceTransport::SerialDeviceTransport(qint64 readBufferSize, QObject *parent)
    : SerialTransport(parent), m_readBufferSize(readBufferSize)
{
    m_serial.setReadBufferSize(readBufferSize);
    connect(&m_serial, &QSerialPort::readyRead, this, &SerialTransport::readyRead);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &SerialDeviceTransport::onError);
}

bool SerialDeviceTransport::open(int comNumber, const QString &device)
{
    m_serial.setPortName(device);
    // Qt's serial port never takes over a device lock it cannot read (an empty LCK file left
    // by a crash or a full disk): such a lock would keep the line closed for ever.
    LockFileHolder::takeOverStale(PortLock::lockFilePath(device));
    bool opened = false;
    {
        const LockOwnerName lockOwner; // the device's lock holds against the program's other processes
        opened = m_serial.open(QIODevice::ReadWrite);
    }
    if (!opened) {
        m_openProblem =
            SerialProblem(SerialProblem::gather(comNumber, device, m_serial.error(), m_serial.errorString()));
        m_serial.clearError();
        return false;
    }
    m_openProblem = SerialProblem();
#ifdef Q_OS_UNIX
    stopQtWatch();
    m_input.reserve(m_readBufferSize);
    m_readWatch = std::make_unique<QSocketNotifier>(m_serial.handle(), QSocketNotifier::Read);
    connect(m_readWatch.get(), &QSocketNotifier::activated, this, &SerialDeviceTransport::readDevice);
#endif
    return true;
}

QByteArray SerialDeviceTransport::read(qint64 maxBytes)
{
    if (!m_readWatch)
        return m_serial.read(maxBytes);
    takeQtInput();
    // A copy of what is taken: m_input keeps its memory for the next read.
    const qsizetype count = qsizetype(std::min<qint64>(maxBytes, m_input.size()));
    QByteArray bytes(m_input.constData(), count);
    m_input.remove(0, count);
    updateReadWatch();
    return bytes;
}

qint64 SerialDeviceTransport::bytesAvailable() const
{
    return m_input.size() + m_serial.bytesAvailable();
}

void SerialDeviceTransport::takeWaitingInput()
{
#ifdef Q_OS_UNIX
    // Only when the driver holds bytes: a read that finds none would look like a hang-up.
    int waiting = 0;
    if (m_readWatch && ::ioctl(m_serial.handle(), FIONREAD, &waiting) == 0 && waiting > 0)
        readDevice();
#endif
}

bool SerialDeviceTransport::setInputWatched(bool on)
{
    if (!m_readWatch)
        return false;
    m_inputWatched = on;
    updateReadWatch();
    return true;
}

// The device is watched while the port wants it watched and there is room to read into.
void SerialDeviceTransport::updateReadWatch()
{
    if (m_readWatch)
        m_readWatch->setEnabled(m_inputWatched && m_input.size() < m_readBufferSize);
}

void SerialDeviceTransport::readDevice()
{
#ifdef Q_OS_UNIX
    takeQtInput();
    const qint64 room = m_readBufferSize - m_input.size();
    if (room <= 0) {
        // Nothing is read until the port takes some: the driver and its flow control hold
        // the machine meanwhile.
        updateReadWatch();
        return;
    }
    const qsizetype before = m_input.size();
    m_input.resize(before + room);
    const ssize_t count = ::read(m_serial.handle(), m_input.data() + before, size_t(room));
    const int error = errno;
    m_input.resize(before + std::max<qsizetype>(count, 0));
    if (count > 0) {
        emit readyRead();
    } else if (count == 0 || (error != EAGAIN && error != EINTR)) {
        // Readable without a byte, or an error: the device hung up or went away.
        m_readWatch->setEnabled(false);
        emit failed();
    }
#endif
}

// Bytes that Qt read itself (should its own watch ever run again) come before anything read
// here later.
void SerialDeviceTransport::takeQtInput()
{
    if (m_serial.bytesAvailable() == 0)
        return;
    m_input.append(m_serial.readAll());
    stopQtWatch(); // taking Qt's last byte switches its watch on again
}

// Qt's serial port has no call to stop its watch: it is a read notifier of its own, a child
// it makes at opening.
void SerialDeviceTransport::stopQtWatch()
{
    for (QSocketNotifier *notifier : m_serial.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly))
        if (notifier->type() == QSocketNotifier::Read)
            notifier->setEnabled(false);
}

void SerialDeviceTransport::close()
{
    m_readWatch.reset();
    m_input.clear();
    m_inputWatched = true;
    m_serial.close();
    m_serial.clearError();
}

bool SerialDeviceTransport::configureLine(const LineSettings &settings, QString *errorText)
{
    const bool rtsCts = (settings.hwFlow & (HwUseRTS | HwRequireCTS)) != 0;
    // A pseudo-terminal carries bytes without framing and keeps 8 bits without parity
    // whatever it is asked; that refusal is no reason to keep the port closed.
    const bool framed = !isPseudoTerminal();
    const bool ok =
        m_serial.setBaudRate(settings.baud) &&
        (m_serial.setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(settings.dataBits, 5, 8))) ||
         !framed) &&
        (m_serial.setParity(QtParity(settings.parity)) || !framed) &&
        m_serial.setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        m_serial.setFlowControl(rtsCts ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (!ok) {
        if (errorText)
            *errorText = m_serial.errorString();
        m_serial.clearError();
        return false;
    }
    m_serial.clearError();
#ifdef Q_OS_UNIX
    // XON/XOFF per direction and with the configured characters: the driver does the
    // handshake (and swallows the two characters) only in the directions switched on.
    termios tio{};
    if (::tcgetattr(m_serial.handle(), &tio) == 0) {
        const bool transmit = settings.swFlow == SWFlowMode::Transmit || settings.swFlow == SWFlowMode::Both;
        const bool receive = settings.swFlow == SWFlowMode::Receive || settings.swFlow == SWFlowMode::Both;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (transmit)
            tio.c_iflag |= IXON;
        if (receive)
            tio.c_iflag |= IXOFF;
        tio.c_cc[VSTART] = static_cast<cc_t>(settings.xOnChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(settings.xOffChar);
        ::tcsetattr(m_serial.handle(), TCSANOW, &tio);
    }
#elif defined(Q_OS_WIN)
    // The same per direction and with the configured characters, beside RTS/CTS.
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (::GetCommState(m_serial.handle(), &dcb)) {
        const DeviceControlFlow flow = DeviceControlFlow::fromSettings(settings);
        dcb.fOutX = flow.outX;
        dcb.fInX = flow.inX;
        dcb.XonChar = flow.xOnChar;
        dcb.XoffChar = flow.xOffChar;
        dcb.fOutxCtsFlow = flow.outxCtsFlow;
        dcb.fRtsControl = flow.rtsControl;
        ::SetCommState(m_serial.handle(), &dcb);
    }
#endif
    // Both control lines go up at opening. Devices without modem lines (pseudo-terminals)
    // refuse this; the port works all the same.
    m_serial.setDataTerminalReady(true);
    if (!rtsCts)
        m_serial.setRequestToSend(true);
    m_serial.clearError();
    return true;
}

bool SerialDeviceTransport::isPseudoTerminal() const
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

int SerialDeviceTransport::driverOutputQueue() const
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

bool SerialDeviceTransport::isTransmitterEmpty() const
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

void SerialDeviceTransport::clearOutput()
{
    m_serial.clear(QSerialPort::Output);
    m_serial.clearError();
}

void SerialDeviceTransport::setDataTerminalReady(bool on)
{
    m_serial.setDataTerminalReady(on);
    m_serial.clearError();
}

std::optional<bool> SerialDeviceTransport::dataSetReady()
{
    const QSerialPort::PinoutSignals pins = m_serial.pinoutSignals();
    if (m_serial.error() != QSerialPort::NoError) {
        // No modem lines to read (a pseudo-terminal).
        m_serial.clearError();
        return std::nullopt;
    }
    return (pins & QSerialPort::DataSetReadySignal) != 0;
}

void SerialDeviceTransport::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        // A device that hung up or went away: Qt reports it as one or the other, often more
        // than once; the port closes once.
        if (m_serial.isOpen())
            emit failed();
        return;
    default:
        // Modem lines of a pseudo-terminal, time-outs and the like end nothing.
        return;
    }
}

std::optional<QSerialPort::PinoutSignals> SerialDeviceTransport::modemLines()
{
    if (!m_serial.isOpen())
        return std::nullopt;
    const QSerialPort::PinoutSignals pins = m_serial.pinoutSignals();
    if (m_serial.error() != QSerialPort::NoError) {
        // No modem lines to read (a pseudo-terminal).
        m_serial.clearError();
        return std::nullopt;
    }
    return pins;
}

std::optional<LineErrorCounts> SerialDeviceTransport::lineErrors()
{
#ifdef Q_OS_LINUX
    // A UART's driver counts them; a pseudo-terminal or a USB adapter without the counters
    // refuses the request.
    serial_icounter_struct counts{};
    if (m_serial.isOpen() && ::ioctl(int(m_serial.handle()), TIOCGICOUNT, &counts) == 0)
        return LineErrorCounts{counts.frame, counts.parity, counts.overrun + counts.buf_overrun, counts.brk};
#endif
    return std::nullopt;
}
