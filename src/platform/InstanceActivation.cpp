#include "platform/InstanceActivation.h"

#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");
} // namespace

InstanceActivation::InstanceActivation(QObject *parent) : QObject(parent) {}

InstanceActivation::~InstanceActivation() = default;

QString InstanceActivation::serverName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Wendrix-") + qEnvironmentVariable("USERNAME");
#else
    return QFileInfo(SingleInstance::lockFilePath()).absolutePath() + QStringLiteral("/wendrix.socket");
#endif
}

bool InstanceActivation::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &InstanceActivation::takeConnection);
    }
    if (m_server->isListening())
        return true;
    // Only the holder of the lock listens, so a socket left by an instance that was killed
    // is stale and may go.
    QLocalServer::removeServer(serverName());
    return m_server->listen(serverName());
}

void InstanceActivation::takeConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One request per connection, a few bytes long; anything else is ignored.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            if (socket->readLine(64) == ActivateRequest)
                emit activationRequested();
            socket->disconnectFromServer();
        });
    }
}

bool InstanceActivation::requestActivation(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance closes the connection once it has read the request.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
