// A machine behind a serial device server on the network ("tcp://host:port"): the program's
// real transfer session and serial port on one end, a local TCP server playing the device
// server and its machine on the other. The same bytes as over a serial line, the line taken
// up again when the server comes back, a broken connection handled as a pulled adapter.

#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/PlatformPaths.h"
#include "transfer/PortLock.h"
#include "transfer/SerialPort.h"
#include "transfer/TcpAddress.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int TcpComNumber = 2;

// The device server: listens on a port of 127.0.0.1 and keeps the last connection it took.
class MachineServer
{
public:
    bool listen(quint16 port = 0)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            return false;
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_socket.reset(socket);
                if (!greeting.isEmpty())
                    m_socket->write(greeting);
            }
        });
        return true;
    }
    quint16 port() const { return m_server.serverPort(); }
    QString device() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port()); }
    bool isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

    // The machine sends.
    void write(const QByteArray &bytes)
    {
        QVERIFY(isConnected());
        m_socket->write(bytes);
        m_socket->flush();
    }
    QByteArray readAvailable() { return m_socket ? m_socket->readAll() : QByteArray(); }
    // What the machine sends as soon as a connection stands.
    QByteArray greeting;

    // The device server goes away: its connection and its listening port close.
    void shutDown()
    {
        if (m_socket)
            m_socket->close();
        m_socket.reset();
        m_server.close();
        m_server.disconnect();
    }

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_socket;
};

const QByteArray Request("%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%\0\0", 33);
const QByteArray Program("%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");

} // namespace

class TestTcpPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    MachineProfile profile;
    VirtualTickClock clock{1000};
    std::unique_ptr<MachineServer> server;
    std::unique_ptr<TransferSession> session;
    QStringList errors;
    QList<LineState> lineStates;
    QStringList lineMessages;

    // Runs the serial ticks on until `done` holds, gathering what `read` brings.
    QByteArray runUntil(const std::function<QByteArray()> &read,
                        const std::function<bool(const QByteArray &)> &done, int timeoutMs = 20000)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                clock.advance(1);
                QCoreApplication::processEvents();
                got += read();
                return done(got);
            },
            timeoutMs);
        return got;
    }

    // The machine asks for program 4711, and everything the answer sends until the
    // transmission has ended.
    QByteArray answerOf(TransferSession &on, const std::function<void(const QByteArray &)> &machineWrites,
                        const std::function<QByteArray()> &machineReads)
    {
        const qint64 target = on.port().charactersRead() + Request.size();
        machineWrites(Request);
        if (!QTest::qWaitFor([&] { return on.port().charactersRead() >= target; }, 10000))
            return "<request not read>";
        clock.advance(secondsToTicks(profile.StopDelay));
        if (!QTest::qWaitFor([&] { return !on.reception().Receiving; }, 10000))
            return "<request not ended>";
        bool started = false;
        return runUntil(machineReads, [&](const QByteArray &) {
            started = started || on.isSending();
            return started && !on.isSending();
        });
    }

    bool waitForOpen(int timeoutMs = 5000)
    {
        // The port watch tries again about every second on the serial clock.
        return QTest::qWaitFor(
            [this] {
                clock.advance(1);
                return session->port().isOpen() && server->isConnected();
            },
            timeoutMs);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        setProfileDefaults(profile, QStringLiteral("FRAES1"));
        profile.ComPort = TcpComNumber;
        computeDerivedValues(profile);
        WriteFile(profile.GroupPath + "/4711.NC2", Program);
        server = std::make_unique<MachineServer>();
        QVERIFY(server->listen());
        PseudoTerminal::mapComPort(TcpComNumber, server->device());
        session = std::make_unique<TransferSession>(profile, clock);
        errors.clear();
        lineStates.clear();
        lineMessages.clear();
        // Both reach the operator: errors as messages, port failures once per cause.
        connect(session.get(), &TransferSession::errorOccurred, this,
                [this](const QString &message) { errors << message; });
        connect(session.get(), &TransferSession::portFailed, this,
                [this](const QString &message) { errors << message; });
        connect(session.get(), &TransferSession::lineStateChanged, this,
                [this](LineState state, const QString &message) {
                    lineStates << state;
                    lineMessages << message;
                });
    }

    void cleanup()
    {
        session.reset();
        server.reset();
        env.reset();
    }

    // The settings' port text reaches the port as it is written, on every system.
    void deviceNameComesFromTheSettingsUnchanged()
    {
        QCOMPARE(PlatformPaths::serialDeviceName(TcpComNumber), server->device());
        session->start();
        QCOMPARE(session->port().deviceName(), server->device());
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text"); // empty: not a usable address
        QTest::addColumn<QString>("lockName");
        QTest::newRow("ipv4") << "tcp://192.168.1.20:4001"
                              << "192.168.1.20:4001"
                              << "LCK..tcp-192.168.1.20-4001";
        QTest::newRow("host name") << "tcp://moxa-halle2:950"
                                   << "moxa-halle2:950"
                                   << "LCK..tcp-moxa-halle2-950";
        QTest::newRow("upper case, blanks") << " TCP://Server1:4001 "
                                            << "server1:4001"
                                            << "LCK..tcp-server1-4001";
        QTest::newRow("ipv6") << "tcp://[::1]:4001"
                              << "[::1]:4001"
                              << "LCK..tcp-__1-4001";
        QTest::newRow("no port") << "tcp://192.168.1.20"
                                 << ""
                                 << "";
        QTest::newRow("port 0") << "tcp://192.168.1.20:0"
                                << ""
                                << "";
        QTest::newRow("port too high") << "tcp://192.168.1.20:70000"
                                       << ""
                                       << "";
        QTest::newRow("no host") << "tcp://:4001"
                                 << ""
                                 << "";
        QTest::newRow("path") << "tcp://host:4001/ttyS0"
                              << ""
                              << "";
        QTest::newRow("serial device") << "/dev/ttyUSB0"
                                       << ""
                                       << "LCK..ttyUSB0";
        QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                         << ""
                                         << "LCK..pts_3";
    }

    // Which names are device servers, how they read, and the lock each takes.
    void addresses()
    {
        QFETCH(QString, device);
        QFETCH(QString, text);
        QFETCH(QString, lockName);
        const std::optional<TcpAddress> address = TcpAddress::parse(device);
        QCOMPARE(address ? address->text() : QString(), text);
        if (!lockName.isEmpty())
            QCOMPARE(PortLock::lockFileName(device), lockName);
    }

    // The port watch connects without waiting, and a request is answered with the very bytes
    // that go out over a serial line.
    void requestAnsweredAsOverASerialLine()
    {
        QByteArray overSerial;
        {
            SessionOnTerminal serial;
            serial.profile = profile;
            serial.profile.ComPort = 1;
            serial.session = std::make_unique<TransferSession>(serial.profile, clock);
            QVERIFY(serial.start());
            overSerial = answerOf(
                *serial.session, [&](const QByteArray &bytes) { serial.terminal.write(bytes); },
                [&] { return serial.terminal.readAvailable(); });
        }
        QVERIFY2(overSerial.contains("N10 G0 X0 Y0\r\nN20 M30\r\n"), overSerial.constData());

        session->start();
        QVERIFY(waitForOpen());
        QCOMPARE(lineStates.last(), LineState::Open);
        // On the way it said what it was doing, and bothered nobody with a message.
        QVERIFY2(lineMessages.contains(
                     QStringLiteral("Schnittstelle COM2: Verbindung zu 127.0.0.1:%1 wird aufgebaut")
                         .arg(server->port())),
                 qPrintable(lineMessages.join(QLatin1Char('|'))));
        QCOMPARE(errors, QStringList());
        // The device server's settings apply: nothing the profile says refuses a socket.
        QCOMPARE(session->port().outputPending(), 0);
        QVERIFY(session->port().isOutputDrained());

        const QByteArray overTcp = answerOf(
            *session, [&](const QByteArray &bytes) { server->write(bytes); },
            [&] { return server->readAvailable(); });
        QCOMPARE(overTcp, overSerial);
        QCOMPARE(QDir(profile.SourcePath).entryList(QDir::Files), QStringList());
    }

    // The device server restarts: the port closes as for a pulled adapter, the port watch
    // connects again once the server listens on its port, and the next request is answered.
    void serverRestartedAndLineTakenUpAgain()
    {
        session->start();
        QVERIFY(waitForOpen());
        const QByteArray first = answerOf(
            *session, [&](const QByteArray &bytes) { server->write(bytes); },
            [&] { return server->readAvailable(); });
        QVERIFY2(first.contains("N10 G0 X0 Y0\r\nN20 M30\r\n"), first.constData());

        const quint16 port = server->port();
        QSignalSpy closed(&session->port(), &SerialPort::closed);
        server->shutDown();
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(session->port().isDeviceLost());
        QCOMPARE(lineStates.last(), LineState::Disconnected);
        QVERIFY2(lineMessages.last().contains(QStringLiteral("Verbindung zum Geräteserver")),
                 qPrintable(lineMessages.last()));

        // While nobody listens, the watch keeps trying and says why it cannot connect.
        QVERIFY(QTest::qWaitFor(
            [this] {
                clock.advance(1);
                return lineMessages.last().contains(QStringLiteral("nicht erreichbar"));
            },
            5000));
        QVERIFY(!session->port().isOpen());

        server = std::make_unique<MachineServer>();
        QVERIFY(server->listen(port));
        QVERIFY(waitForOpen(8000));
        QCOMPARE(lineStates.last(), LineState::Open);
        const QByteArray again = answerOf(
            *session, [&](const QByteArray &bytes) { server->write(bytes); },
            [&] { return server->readAvailable(); });
        QCOMPARE(again, first);
        QCOMPARE(errors, QStringList());
    }

    // The connection breaks in the middle of a program: what came is stored, marked
    // incomplete, as with a pulled adapter.
    void brokenConnectionDuringReceptionStoresTheLinesSoFar()
    {
        session->start();
        QVERIFY(waitForOpen());
        const QByteArray half("%\nO1234 (WELLE)\nN10 G0 X0\nN20 G1 X");
        server->write(half);
        QTRY_COMPARE(session->port().charactersRead(), qint64(half.size()));
        QVERIFY(session->reception().Receiving);
        server->shutDown();
        QTRY_VERIFY(!session->reception().Receiving);
        QVERIFY(session->port().isDeviceLost());
        const QByteArray stored = ReadFile(profile.SourcePath + QStringLiteral("/WELLE (unvollständig)"));
        QVERIFY2(stored.endsWith("%\r\nO1234 (WELLE)\r\nN10 G0 X0\r\nN20 G1 X\r\n"), stored.constData());
    }

    // The machine sends as soon as the connection stands, before the port watch has opened
    // the port: nothing of it is lost.
    void bytesSentBeforeTheOpeningAreRead()
    {
        server->greeting = "%\nO1234 (FRUEH)\nN10 G0 X0\n";
        session->start();
        QVERIFY(waitForOpen());
        QTRY_COMPARE(session->port().charactersRead(), qint64(server->greeting.size()));
        QVERIFY(session->reception().Receiving);
    }

    // A server that is not there: the line says so, and the window is never kept waiting or
    // shown a message at every try.
    void unreachableServerIsShownNotReported()
    {
        const QString device = server->device();
        server->shutDown();
        session->start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advance(1); // the port watch tries again about every second
                return !lineMessages.isEmpty() &&
                       lineMessages.last().contains(
                           QStringLiteral("Geräteserver 127.0.0.1:%1 nicht erreichbar")
                               .arg(device.section(':', -1)));
            },
            5000));
        QCOMPARE(lineStates.last(), LineState::Disconnected);
        QVERIFY(!session->port().isOpen());
        QCOMPARE(errors, QStringList());
        // Closing gives the attempt and its lock up.
        session->closePort();
        QCOMPARE(PortLock::holderProcessId(device), 0);
    }

    // Another port (another program, or a second machine naming the same server) holds the
    // device server: the port is busy, named by its holder, reported once; the lock goes with
    // the holder, and then the port opens.
    void serverHeldByAnotherPortIsBusy()
    {
        const QString device = server->device();
        QCOMPARE(PortLock::holderProcessId(device), 0);
        auto holder = std::make_unique<PortLock>(device);
        QVERIFY(holder->tryLock());
        QCOMPARE(PortLock::holderProcessId(device), QCoreApplication::applicationPid());
        QVERIFY(!PortLock(device).tryLock());

        session->start();
        QTRY_VERIFY(!lineStates.isEmpty() && lineStates.last() == LineState::Busy);
        QVERIFY2(lineMessages.last().contains(QStringLiteral("ist belegt von")),
                 qPrintable(lineMessages.last()));
        for (int i = 0; i < 3; ++i) { // more tries of the port watch
            clock.advance(20);
            QTest::qWait(100);
        }
        QCOMPARE(errors.size(), 1);
        QVERIFY(!server->isConnected());

        holder.reset();
        QVERIFY(waitForOpen());
        QCOMPARE(PortLock::holderProcessId(device), QCoreApplication::applicationPid());
        session->closePort();
        QCOMPARE(PortLock::holderProcessId(device), 0);
    }

    // A lock file of another running program (as Qt writes one: process id, program name,
    // computer) keeps the port busy, named by its holder; once that program has ended its lock
    // is stale, and the port watch takes it over and opens.
    void lockOfAnotherProgramHoldsUntilItEnds()
    {
        const QString device = server->device();
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(other.waitForStarted());
        const auto end = qScopeGuard([&] {
            other.kill();
            other.waitForFinished();
        });
        const QString path = PortLock::lockFilePath(device);
        const auto removeLeftover = qScopeGuard([&] {
            if (PortLock::holderProcessId(device) == other.processId())
                QFile::remove(path);
        });
        WriteFile(path, QStringLiteral("%1\nsleep\n%2\n")
                            .arg(other.processId())
                            .arg(QSysInfo::machineHostName())
                            .toUtf8());
        QCOMPARE(PortLock::holderProcessId(device), other.processId());

        session->start();
        QTRY_VERIFY(!lineStates.isEmpty() && lineStates.last() == LineState::Busy);
        QVERIFY2(lineMessages.last().contains(QStringLiteral("sleep (PID %1)").arg(other.processId())),
                 qPrintable(lineMessages.last()));
        QTest::qWait(1500);
        QVERIFY(!session->port().isOpen());
        QVERIFY(!server->isConnected());

        other.kill();
        QVERIFY(other.waitForFinished());
        QCOMPARE(PortLock::holderProcessId(device), 0);
        QVERIFY(waitForOpen());
        QCOMPARE(PortLock::holderProcessId(device), QCoreApplication::applicationPid());
    }
};

QTEST_GUILESS_MAIN(TestTcpPort)
#include "tst_TcpPort.moc"
