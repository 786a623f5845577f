#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "transfer/LineMonitor.h"
#include "transfer/Reception.h"
#include "transfer/SerialPort.h"

#include <QtTest>

#include <memory>
#include <vector>

// A line monitor on the real transfer session's port over a pseudo-terminal: what it records
// is, byte for byte, what the machine sent and what the machine saw.
class TestLineMonitorOverPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<SessionOnTerminal> rig;

    SerialPort &port() { return rig->session->port(); }

    void watch(LineMonitor &monitor)
    {
        connect(&port(), &SerialPort::bytesReceived, &monitor, &LineMonitor::recordReceived);
        connect(&port(), &SerialPort::bytesSent, &monitor, &LineMonitor::recordSent);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        rig = std::make_unique<SessionOnTerminal>();
        QVERIFY(rig->terminal.isValid());
        QVERIFY(rig->start());
    }

    void cleanup()
    {
        rig.reset();
        env.reset();
    }

    void receptionIsRecordedByteForByte()
    {
        LineMonitor monitor;
        watch(monitor);
        QByteArray program = QByteArray(10, '\0') + "%\r\nO1234 (WELLE 2)\r\n";
        for (int i = 0; i < 500; ++i)
            program +=
                "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + " (\xC4\x13\x11)\r\n";
        program += "M30\r\n%" + QByteArray(10, '\0');
        // In pieces, as a machine's line delivers them.
        for (qsizetype at = 0; at < program.size(); at += 1000)
            QVERIFY(rig->deliver(program.mid(at, 1000)));
        rig->clock.advance(secondsToTicks(rig->profile.ExitDelay));
        QTRY_VERIFY(!rig->session->reception().Receiving);

        QCOMPARE(monitor.rawBytes(LineMonitor::Direction::In), program);
        QCOMPARE(monitor.bytesIn(), qint64(program.size()));
        QCOMPARE(monitor.bytesOut(), 0);
        QCOMPARE(monitor.xoffReceived(), 500);
        // The reception stored the program as without a monitor.
        QVERIFY(ReadFile(rig->profile.SourcePath + "/WELLE2").contains("N4990 G1 X499"));
    }

    void sentBytesAreWhatTheMachineSees()
    {
        LineMonitor monitor;
        watch(monitor);
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        port().writeText(Cp1252::decode(all));
        port().writeText(Cp1252::decode("\x11"));
        QCOMPARE(rig->terminal.read(257), all + "\x11");
        QTRY_COMPARE(monitor.rawBytes(LineMonitor::Direction::Out), all + "\x11");
        QCOMPARE(monitor.bytesIn(), 0);
    }

    void unwatchedPortEmitsNothing()
    {
        QVERIFY(!port().isLineWatched());
        {
            LineMonitor gone;
            watch(gone);
            QVERIFY(port().isLineWatched());
        }
        QVERIFY(!port().isLineWatched());
        // Watchers at many addresses: Qt's connection locks are shared by address, and a
        // watcher that goes while the port asks Qt about its connections must not hang.
        {
            std::vector<std::unique_ptr<LineMonitor>> watchers(400);
            for (auto &watcher : watchers) {
                watcher = std::make_unique<LineMonitor>();
                watch(*watcher);
            }
        }
        QVERIFY(!port().isLineWatched());
        LineMonitor monitor;
        watch(monitor);
        QVERIFY(port().isLineWatched());
        disconnect(&port(), nullptr, &monitor, nullptr);
        QVERIFY(!port().isLineWatched());
        QSignalSpy changed(&monitor, &LineMonitor::changed);
        QVERIFY(rig->deliver("N10\r\n"));
        port().writeText(QStringLiteral("x"));
        QCOMPARE(rig->terminal.read(1), QByteArray("x"));
        QCOMPARE(changed.size(), 0);
    }

    void pseudoTerminalHasNoModemLines() { QVERIFY(!port().modemLines().has_value()); }
};

QTEST_GUILESS_MAIN(TestLineMonitorOverPort)
#include "tst_LineMonitorOverPort.moc"
