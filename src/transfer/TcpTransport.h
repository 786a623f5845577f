#pragma once

#include "transfer/PortLock.h"
#include "transfer/SerialTransport.h"
#include "transfer/TcpAddress.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

// A serial device server in TCP-server mode, reached at "tcp://host:port": its serial line
// carries the bytes of the socket unchanged, and its own settings set baud, parity and flow.
//
// Opening never waits. The first open() starts the connection and fails with "wird
// aufgebaut"; a later open() succeeds once the connection stands (the port watch tries every
// second). A server out of reach fails every open() with its reason, while a new attempt
// runs. The device's lock (PortLock) is held from the first attempt until close() or
// cancelOpening(), so that no other program talks to the same server meanwhile. A connection
// that breaks while open ends the port as a pulled adapter does (failed()).
class TcpTransport : public SerialTransport
{
    Q_OBJECT
public:
    // An attempt that has not connected after this long is given up and started again.
    static constexpr int ConnectTimeoutMs = 10000;

    explicit TcpTransport(qint64 readBufferSize, QObject *parent = nullptr);
    ~TcpTransport() override;

    bool open(int comNumber, const QString &device) override;
    const SerialProblem &openProblem() const override { return m_openProblem; }
    void cancelOpening() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    // The device server's own settings apply: nothing to set here.
    bool configureLine(const LineSettings &, QString *) override { return true; }

    QByteArray read(qint64 maxBytes) override { return m_socket.read(maxBytes); }
    qint64 bytesAvailable() const override { return m_socket.bytesAvailable(); }
    void takeWaitingInput() override;
    qint64 write(const char *data, qint64 size) override { return m_socket.write(data, size); }
    qint64 bytesToWrite() const override { return m_socket.bytesToWrite(); }
    int driverOutputQueue() const override;
    bool isTransmitterEmpty() const override { return true; }
    void clearOutput() override;

    // A TCP connection has no modem lines.
    void setDataTerminalReady(bool) override {}
    std::optional<bool> dataSetReady() override { return std::nullopt; }

private:
    void startAttempt();
    void onConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void failOpen(int comNumber, const QString &reasonText);

    QTcpSocket m_socket;
    QString m_device;
    std::optional<TcpAddress> m_address;
    std::unique_ptr<PortLock> m_lock;
    QElapsedTimer m_attempt; // since the running connection attempt began
    QString m_lastFailure;   // why the last attempt failed; empty before the first failure
    bool m_open = false;
    SerialProblem m_openProblem;
};
