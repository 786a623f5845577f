#include "transfer/TcpTransport.h"

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

#include <algorithm>

TcpTransport::TcpTransport(qint64 readBufferSize, QObject *parent) : SerialTransport(parent)
{
    // What the program has not read yet stays with the network: TCP holds the device server
    // back as flow control holds a machine.
    m_socket.setReadBufferSize(readBufferSize);
    connect(&m_socket, &QTcpSocket::readyRead, this, &SerialTransport::readyRead);
    connect(&m_socket, &QTcpSocket::connected, this, &TcpTransport::onConnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpTransport::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpTransport::onDisconnected);
}

TcpTransport::~TcpTransport()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

bool TcpTransport::open(int comNumber, const QString &device)
{
    if (device != m_device) {
        cancelOpening();
        m_device = device;
        m_address = TcpAddress::parse(device);
    }
    if (!m_address) {
        m_openProblem = SerialProblem(LineState::Failed,
                                      QStringLiteral("Schnittstelle COM%1: Die Adresse %2 ist ungültig – "
                                                     "tcp://Rechner:Port angeben.")
                                          .arg(comNumber)
                                          .arg(device));
        return false;
    }
    if (!m_lock) {
        auto lock = std::make_unique<PortLock>(device);
        if (!lock->tryLock()) {
            m_openProblem = SerialProblem(
                SerialProblem::gather(comNumber, device, QSerialPort::PermissionError, QString()));
            return false;
        }
        m_lock = std::move(lock);
    }
    switch (m_socket.state()) {
    case QAbstractSocket::ConnectedState:
        m_open = true;
        m_lastFailure.clear();
        m_openProblem = SerialProblem();
        return true;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        if (m_attempt.isValid() && m_attempt.hasExpired(ConnectTimeoutMs)) {
            m_socket.abort();
            m_lastFailure = QStringLiteral("keine Antwort nach %1 s").arg(ConnectTimeoutMs / 1000);
            startAttempt();
        }
        break;
    default:
        // Not connected (never tried, refused, broken, or a closing left over): a new attempt.
        m_socket.abort();
        startAttempt();
        break;
    }
    failOpen(comNumber, m_lastFailure);
    return false;
}

void TcpTransport::failOpen(int comNumber, const QString &reasonText)
{
    const QString address = m_address->text();
    if (reasonText.isEmpty())
        m_openProblem = SerialProblem(LineState::Disconnected,
                                      QStringLiteral("Schnittstelle COM%1: Verbindung zu %2 wird aufgebaut")
                                          .arg(comNumber)
                                          .arg(address));
    else
        m_openProblem = SerialProblem(
            LineState::Disconnected, QStringLiteral("Schnittstelle COM%1: Geräteserver %2 nicht erreichbar – "
                                                    "Netzwerk und Geräteserver prüfen (%3)")
                                         .arg(comNumber)
                                         .arg(address, reasonText));
}

void TcpTransport::startAttempt()
{
    m_attempt.start();
    m_socket.connectToHost(m_address->host(), m_address->port());
}

void TcpTransport::onConnected()
{
    // Small handshake answers go out at once, and a server that has gone away without a word
    // (switched off, cable pulled) is noticed within half a minute rather than hours.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(m_socket.socketDescriptor());
    const int idle = 10, interval = 5, count = 3;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#endif
}

void TcpTransport::onSocketError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error);
    if (m_open) {
        emit failed();
        return;
    }
    // An attempt failed: the next open() says why and tries again.
    m_lastFailure = m_socket.errorString();
}

void TcpTransport::onDisconnected()
{
    // The server closed the connection: an error comes first as a rule, but not always.
    if (m_open)
        emit failed();
}

void TcpTransport::cancelOpening()
{
    if (m_open)
        return;
    m_socket.abort();
    m_lastFailure.clear();
    m_attempt.invalidate();
    m_lock.reset();
}

void TcpTransport::close()
{
    // Hands what Qt still holds to the system, which sends it after the closing.
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.flush();
    m_open = false;
    cancelOpening();
}

void TcpTransport::takeWaitingInput()
{
    // Only when the socket holds bytes: a wait that finds nothing would set a timeout error.
    int waiting = 0;
    if (m_open && ::ioctl(int(m_socket.socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0)
        m_socket.waitForReadyRead(0);
}

int TcpTransport::driverOutputQueue() const
{
#ifdef Q_OS_LINUX
    // Bytes in the system's send queue that the server has not yet acknowledged.
    int queued = 0;
    if (m_socket.state() == QAbstractSocket::ConnectedState &&
        ::ioctl(int(m_socket.socketDescriptor()), SIOCOUTQ, &queued) == 0)
        return std::max(0, queued);
#endif
    return 0;
}

void TcpTransport::clearOutput()
{
    // What has gone to the socket cannot be called back; it goes out.
}
