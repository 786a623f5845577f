#include "library/ProfileStore.h"
#include "transfer/StoredMachineLines.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QSettings>
#include <QtTest>

namespace {

void StoreMachine(const QString &name, int comPort, const QString &logPath, bool alwaysOn = false)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.ComPort = comPort;
    p.AlwaysOn = alwaysOn;
    p.LogPath = logPath;
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
}

void StorePort(const QString &name, int comPort)
{
    MachineProfile p;
    readComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
    p.ComPort = comPort;
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
}

QList<int> Ports(const QList<MachineLineStatus> &lines)
{
    QList<int> ports;
    for (const MachineLineStatus &line : lines)
        ports << line.comNumber;
    return ports;
}

} // namespace

// The lines of machines no session serves, from their stored settings, read a few at a time.
class TestStoredMachineLines : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    MachineProfile baseline;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        baseline = MachineProfile();
        setProfileDefaults(baseline, "STANDARD");
        baseline.LogPath = env->path("Standard-Logbuch");
    }
    void cleanup() { env.reset(); }

    void lineFromTheStoredSettings()
    {
        StoreMachine("Fraes1", 3, env->path("Logbuch"), true);
        PseudoTerminal::mapComPort(3, "/dev/ttyUSB4");
        // Asked for as the machine list shows it: the logbook is named as the machine is stored.
        const MachineLineStatus line = StoredMachineLines::read("FRAES1", baseline);
        QCOMPARE(line.machine, QStringLiteral("FRAES1"));
        QCOMPARE(line.comNumber, 3);
        QCOMPARE(line.device, QStringLiteral("/dev/ttyUSB4"));
        QCOMPARE(line.state, LineState::Closed);
        QCOMPARE(line.logbookFile, env->path("Logbuch") + "/Fraes1.txt");
        QCOMPARE(line.message, QString());
        QVERIFY(line.alwaysOn);

        // A machine with no settings of its own has the baseline's, under its own name.
        const MachineLineStatus bare = StoredMachineLines::read("NEU", baseline);
        QCOMPARE(bare.comNumber, baseline.ComPort);
        QCOMPARE(bare.logbookFile, env->path("Standard-Logbuch") + "/NEU.txt");
        QVERIFY(!bare.alwaysOn);

        // A value that cannot be read is told, not thrown.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Wendrix", "Wendrix")
            .remove("SOFTWARE/Wendrix/Maschinen/Fraes1/ComPort/Baud");
        QCOMPARE(StoredMachineLines::read("FRAES1", baseline).message,
                 QStringLiteral("Failed to get data for 'Baud'"));
    }

    // Each look reads the machines it has not seen and one other again: a change made
    // elsewhere shows within as many looks as there are machines.
    void changesShowWithinARound()
    {
        const QStringList machines{"A", "B", "C"};
        for (int i = 0; i < machines.size(); ++i)
            StoreMachine(machines.at(i), i + 1, env->path("Logbuch"));
        StoredMachineLines lines;
        QCOMPARE(Ports(lines.lines(machines, baseline)), (QList<int>{1, 2, 3}));

        // One machine read again per look, the one read longest ago.
        const QList<int> changed{7, 8, 9};
        for (int i = 0; i < machines.size(); ++i)
            StorePort(machines.at(i), changed.at(i));
        for (int look = 1; look <= machines.size(); ++look) {
            const QList<int> ports = Ports(lines.lines(machines, baseline));
            int shown = 0;
            for (int i = 0; i < ports.size(); ++i)
                shown += ports.at(i) == changed.at(i);
            QCOMPARE(shown, look);
        }

        // A machine left out (served by a session meanwhile) is read afresh when it returns,
        // as is a machine new to the list.
        lines.lines({"A", "C"}, baseline);
        StorePort("B", 5);
        StoreMachine("D", 4, env->path("Logbuch"));
        QCOMPARE(Ports(lines.lines({"A", "B", "C", "D"}, baseline)), (QList<int>{7, 5, 9, 4}));
    }
};

QTEST_GUILESS_MAIN(TestStoredMachineLines)
#include "tst_StoredMachineLines.moc"
