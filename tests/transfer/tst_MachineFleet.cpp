#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestMachines.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "platform/SettingsKey.h"
#include "transfer/MachineFleet.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"

#include <QtTest>

#include <memory>

// Which machines the fleet serves, and which it refuses.
class TestMachineFleet : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void servesTheAlwaysOnMachinesAndRefusesSharedPorts()
    {
        PseudoTerminal first, second;
        first.mapToComPort(1);
        second.mapToComPort(2);
        // COM7 names the device of COM1 under another number.
        PseudoTerminal::mapComPort(7, first.slaveName());
        StoreTestMachine("DREH1", 1, true);
        StoreTestMachine("FRAES2", 2, true);
        StoreTestMachine("SAEGE", 3, false);
        StoreTestMachine("ZALIAS", 7, true);
        StoreTestMachine("ZWEI", 2, true);
        // Machines are served in the order of the list: the later one on a port is refused.
        // A machine whose yes/no value is unreadable is named in the refusals.
        StoreTestMachine("KAPUTT", 4, false);
        SettingsKey(SettingsRoot::User, comPortKeyPath("KAPUTT")).writeText("AlwaysOn", "ja");

        MachineFleet fleet;
        const QStringList refusals = fleet.serveAlwaysOnMachines();
        QCOMPARE(fleet.machines(), QStringList({"DREH1", "FRAES2"}));
        QCOMPARE(refusals.size(), 3);
        QVERIFY2(refusals.filter("ZALIAS").first().contains("DREH1"), qPrintable(refusals.join('\n')));
        QVERIFY2(refusals.filter("ZWEI").first().contains("FRAES2"), qPrintable(refusals.join('\n')));
        QVERIFY(!refusals.filter("KAPUTT").isEmpty());
        QTRY_VERIFY(fleet.session("DREH1")->port().isOpen() && fleet.session("fraes2")->port().isOpen());

        // A machine let go frees its port for another.
        fleet.release("DREH1", QStringLiteral("Test"));
        QVERIFY(!fleet.serves("DREH1"));
        QCOMPARE(fleet.serve("ZALIAS"), QString());
        QTRY_VERIFY(fleet.session("ZALIAS")->port().isOpen());
        QCOMPARE(fleet.serve("NIEMAND"), QStringLiteral("Maschine NIEMAND ist nicht definiert."));
    }

    // A shop of many machines: every port is open when the fleet has read the machines, the
    // store is looked into a fixed number of times per machine (not once per machine already
    // served), and the last machine answers a request byte for byte.
    void servesManyMachinesWithReadsLinearInTheirNumber_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("16 machines") << 16;
        QTest::newRow("256 machines") << 256;
    }

    void servesManyMachinesWithReadsLinearInTheirNumber()
    {
        QFETCH(int, count);
        std::vector<std::unique_ptr<PseudoTerminal>> machines;
        QStringList devices;
        for (int i = 0; i < count; ++i) {
            machines.push_back(std::make_unique<PseudoTerminal>());
            QVERIFY(machines.back()->isValid());
            devices << machines.back()->slaveName();
        }
        StoreManyTestMachines("M", devices);
        const QString last = QStringLiteral("M%1").arg(count, 3, 10, QLatin1Char('0'));
        const QByteArray program = "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n";

        VirtualTickClock clock(1000);
        MachineFleet fleet(clock);
        const qint64 before = SettingsKey::openCount();
        QCOMPARE(fleet.serveAlwaysOnMachines(), QStringList());
        const qint64 opens = SettingsKey::openCount() - before;
        QCOMPARE(fleet.machines().size(), count);
        for (TransferSession *session : fleet.sessions())
            QVERIFY2(session->port().isOpen(), qPrintable(session->profile().MachineName));
        QVERIFY2(opens <= 10 * count + 4, qPrintable(QStringLiteral("%1 looks into the store").arg(opens)));

        QDir().mkpath(fleet.profile(last)->SourcePath);
        QFile file(fleet.profile(last)->SourcePath + "/WELLE");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(program);
        file.close();
        PseudoTerminal &machine = *machines.back();
        machine.write(QByteArray("%100\r\n(WELLE)\r\nM30\r\n%\0\0", 23));
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advance(1);
                received += machine.readAvailable();
                return received.contains("N20 M30\r\n");
            },
            20000));
        QVERIFY2(received.contains("\r\nN10 G0 X0 Y0\r\nN20 M30\r\n"), received.toHex(' ').constData());
    }
};

QTEST_GUILESS_MAIN(TestMachineFleet)
#include "tst_MachineFleet.moc"
