#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestMachines.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "platform/SettingsKey.h"
#include "transfer/MachineFleet.h"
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
};

QTEST_GUILESS_MAIN(TestMachineFleet)
#include "tst_MachineFleet.moc"
