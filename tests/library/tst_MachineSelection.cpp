/*
 * Checks machine selection against a fresh per-user settings file for each test. It covers which
 * machine names are accepted, case-insensitive completion of a typed name from a list, and what
 * switchMachineProfile and defineMachineProfile put into a MachineProfile. Switching reads the
 * stored Options group, recomputes folders and logbook, and records the chosen name as start-up
 * machine. A name without stored keys changes only the name and logbook, and a failed read keeps
 * the derived values of the previous machine. Defining creates folders and keys for a new name but
 * keeps an existing machine's settings.
 */
#include "TestEnvironment.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"

#include <QtTest>

#include <memory>

namespace {

// Opens the per-user settings file the store writes, so tests can read raw keys such as the
// start-up machine.
QSettings UserFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

// Stores a machine with the defaults and the given start character and line start.
void StoreMachine(const QString &name, const QString &startChar, int lineStart, int comPort)
{
    // The defaults are written as well, so the stored groups are complete and a switch to this
    // machine can read them back.
    MachineProfile p;
    setProfileDefaults(p, name);
    p.StartChar = startChar;
    p.LineStart = lineStart;
    p.ComPort = comPort;
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
}

} // namespace

class TestMachineSelection : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    // QtTest runs init and cleanup around each test function and each data row, so no stored
    // machine or start-up name carries over.
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void nameProblems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "FRAES1" << true;
        QTest::newRow("blank inside, point inside") << "Dreh 2.1" << true;
        QTest::newRow("umlaut") << "BOHRWERK Ü" << true;
        // Dots are rejected only as the whole name, also inside blanks; dots beside a letter are
        // accepted.
        QTest::newRow("dots with a letter") << "..x" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("slash") << "A/B" << false;
        QTest::newRow("backslash") << "A\\B" << false;
        QTest::newRow("climbs up") << "..\\..\\etc" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("self") << "." << false;
        QTest::newRow("parent in blanks") << " .. " << false;
        QTest::newRow("drive") << "C:" << false;
        QTest::newRow("wildcard") << "F*" << false;
        QTest::newRow("tab") << "A\tB" << false;
    }
    void nameProblems()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(machineNameProblem(name).isEmpty(), accepted);
    }

    void completion_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        const QStringList two{"FRAES1", "STANDARD"};
        // Matching ignores case, takes the typed text as a prefix and returns the entry in its
        // listed spelling; with several matches the first in the list wins, and nothing typed
        // gives no completion.
        QTest::newRow("first letter") << two << "F"
                                      << "FRAES1";
        QTest::newRow("small letters") << two << "st"
                                       << "STANDARD";
        QTest::newRow("whole name") << two << "FRAES1"
                                    << "FRAES1";
        QTest::newRow("no entry") << two << "X"
                                  << "";
        QTest::newRow("longer than entry") << two << "FRAES12"
                                           << "";
        QTest::newRow("nothing typed") << two << ""
                                       << "";
        QTest::newRow("first of several") << QStringList{"FRAES1", "FRAES2"} << "fraes"
                                          << "FRAES1";
        const QStringList folded{"FRÄSE", "Große", "Stoßmaschine"};
        QTest::newRow("umlaut in small letters") << folded << "frä"
                                                 << "FRÄSE";
        // Case folding keeps ß as one letter: "STOß" matches "Stoßmaschine", while "STOSS" is not
        // taken for it.
        QTest::newRow("sharp s") << folded << "STOß"
                                 << "Stoßmaschine";
        QTest::newRow("ss is no sharp s") << folded << "STOSS"
                                          << "";
        QTest::newRow("sharp s at the end") << folded << "groß"
                                            << "Große";
    }
    void completion()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QCOMPARE(completeMachineName(list, typed), completed);
    }

    void switchMovesEverything()
    {
        StoreMachine("STANDARD", "%", 10, 1);
        StoreMachine("FRAES1", "$", 5, 2);
        MachineProfile p;
        switchMachineProfile(p, "STANDARD");
        // The first switch gives p the values of STANDARD, so the second switch shows each value
        // being replaced.
        QCOMPARE(p.StartChar, QStringLiteral("%"));

        switchMachineProfile(p, "FRAES1");
        QCOMPARE(p.MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(p.StartChar, QStringLiteral("$"));
        QCOMPARE(p.LineStart, 5);
        // The logbook lies in the new machine's folder and carries its name.
        QCOMPARE(p.LogbookFile, env->home() + "/Werkstatt/FRAES1/FRAES1.txt");
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("FRAES1"));
        QCOMPARE(p.ComPort, 0); // the ComPort group belongs to the port set-up that follows
    }

    // Names with letters that upper-casing changes in length or form: each is found under its
    // stored key in every case the store finds it, and its logbook is named as it is stored.
    void namesWithUmlautsAndSharpS_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("Stoßmaschine") << "Stoßmaschine"
                                      << "Stoßmaschine" << true;
        QTest::newRow("Stoßmaschine in small letters") << "Stoßmaschine"
                                                       << "stoßmaschine" << true;
        // Upper-casing ß to SS changes the length, so "STOSSMASCHINE" and "GROSSE" are not found,
        // while "GROßE" is.
        QTest::newRow("Stoßmaschine upper-cased") << "Stoßmaschine"
                                                  << "STOSSMASCHINE" << false;
        QTest::newRow("FRÄSE") << "FRÄSE"
                               << "FRÄSE" << true;
        QTest::newRow("FRÄSE in small letters") << "FRÄSE"
                                                << "fräse" << true;
        QTest::newRow("Große") << "Große"
                               << "GROßE" << true;
        QTest::newRow("Große upper-cased") << "Große"
                                           << "GROSSE" << false;
    }
    void namesWithUmlautsAndSharpS()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        StoreMachine("STANDARD", "%", 10, 1);
        StoreMachine(stored, "$", 7, 5);
        // containsMachineName and storedMachineName agree: a found name maps to its stored
        // spelling, and an unknown one comes back as asked.
        QVERIFY(containsMachineName(readMachineList(SettingsRoot::User), asked) == found);
        QCOMPARE(storedMachineName(asked), found ? stored : asked);

        MachineProfile p;
        // Switching to STANDARD first gives known values that the unknown-name case must keep.
        switchMachineProfile(p, "STANDARD");
        switchMachineProfile(p, asked);
        const QString name = found ? stored : asked;
        QCOMPARE(p.MachineName, name);
        QCOMPARE(p.StartChar, found ? QStringLiteral("$") : QStringLiteral("%"));
        QCOMPARE(p.LineStart, found ? 7 : 10);
        // For an unknown name the folders stay STANDARD's, while the name and logbook file take
        // the asked name.
        const QString folder = env->home() + "/Werkstatt/" + (found ? stored : QStringLiteral("STANDARD"));
        QCOMPARE(p.SourcePath, folder + "/Quelle");
        QCOMPARE(p.LogbookFile, folder + "/" + name + ".txt");
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), name);
    }

    void switchTakesTheStoredSpelling()
    {
        StoreMachine("Standard", "%", 10, 1);
        MachineProfile p;
        switchMachineProfile(p, "STANDARD");
        QCOMPARE(p.MachineName, QStringLiteral("Standard"));
        QCOMPARE(p.LogbookFile, env->home() + "/Werkstatt/Standard/Standard.txt");
    }

    void switchToNameWithoutKeysMovesOnlyNameAndLogbook()
    {
        StoreMachine("STANDARD", "%", 7, 1);
        MachineProfile p;
        switchMachineProfile(p, "STANDARD");
        switchMachineProfile(p, "X");
        QCOMPARE(p.MachineName, QStringLiteral("X"));
        QCOMPARE(p.StartChar, QStringLiteral("%"));
        QCOMPARE(p.LineStart, 7);
        QCOMPARE(p.LogbookFile, env->home() + "/Werkstatt/STANDARD/X.txt");
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("X"));
        // The unknown name becomes the start-up machine, but no machine key is created for it, so
        // the list still holds only STANDARD.
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"STANDARD"});
    }

    void failedReadStopsBeforeTheDerivedValues()
    {
        StoreMachine("ALT", "%", 10, 1);
        StoreMachine("NEU", "$", 10, 1);
        {
            // The block ends the QSettings object before the switch, so the removed key is gone
            // from the file first.
            QSettings file = UserFile();
            file.remove("SOFTWARE/Wendrix/Maschinen/NEU/Options/CheckEndProg");
        }
        MachineProfile p;
        switchMachineProfile(p, "ALT");
        try {
            switchMachineProfile(p, "NEU");
            QFAIL("the read should fail");
        } catch (const SettingsError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to get data for 'CheckEndProg'"));
        }
        // The start character, read before the missing key, is already NEU's, yet the logbook path
        // is still ALT's: the derived values are computed only after a complete read.
        QCOMPARE(p.StartChar, QStringLiteral("$"));
        QCOMPARE(p.LogbookFile, env->home() + "/Werkstatt/ALT/ALT.txt");
    }

    void defineNewMachine()
    {
        StoreMachine("STANDARD", "%", 10, 1);
        MachineProfile p;
        switchMachineProfile(p, "STANDARD");
        p.StartCtlChar = QStringLiteral("DC2");
        p.CheckEndProg = true;
        // Defining carries the current profile's values over to the new name, creates its folders
        // and writes its ComPort group.
        defineMachineProfile(p, "Fraes1");

        const QString folder = env->home() + "/Werkstatt/Fraes1";
        QCOMPARE(p.MachineName, QStringLiteral("Fraes1"));
        QCOMPARE(p.SourcePath, folder + "/Quelle");
        QVERIFY(QDir(folder + "/Gruppe").exists());
        QCOMPARE(p.LogbookFile, folder + "/Fraes1.txt");
        QCOMPARE(p.StartCtlChar, QStringLiteral("DC2")); // taken over from the machine before
        QVERIFY(p.CheckEndProg);
        QVERIFY(profileKeyExists(SettingsRoot::User, comPortKeyPath("Fraes1")));
        // The ComPort group is written at once, here with the default rate of 2400.
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Maschinen/Fraes1/ComPort/Baud").toInt(), 2400);
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("Fraes1"));
    }

    void defineExistingMachineKeepsItsSettings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("same case") << "FRAES1";
        QTest::newRow("other case") << "fraes1";
    }
    void defineExistingMachineKeepsItsSettings()
    {
        QFETCH(QString, typed);
        StoreMachine("FRAES1", "$", 3, 4);
        MachineProfile p;
        // A typed name that matches an existing machine in any case reads that machine: its stored
        // spelling, values and port, with no second key added.
        defineMachineProfile(p, typed);
        QCOMPARE(p.MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(p.StartChar, QStringLiteral("$"));
        QCOMPARE(p.LineStart, 3);
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Maschinen/FRAES1/ComPort/ComPort").toInt(), 4);
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"FRAES1"});
    }
};

QTEST_GUILESS_MAIN(TestMachineSelection)
#include "tst_MachineSelection.moc"
