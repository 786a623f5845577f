/*
 * Checks the settings store that writes and reads a MachineProfile in groups (Options, Numbering,
 * ComPort) under a machine's key, plus the start-up machine, in a per-user or machine-wide
 * settings file. Tests cover a full round trip and the conversion of stored port values. A read
 * throws a SettingsError at the first missing or wrongly typed value, with earlier fields already
 * set. Further tests cover case-insensitive key names, a byte-for-byte match with a fixture file
 * of the existing layout, and an empty machine name that reaches no machine's keys.
 */
#include "TestEnvironment.h"
#include "library/ProfileStore.h"

#include <QtTest>

#include <memory>

namespace {
// Opens the per-user settings file directly, so tests can check or change raw values behind the
// store.
QSettings UserFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

// Every stored value set to something other than its default, with texts that need
// escaping in the file (control character, non-ASCII letters, separators).
MachineProfile StoredProfile()
{
    // Must match the fixture file: one test compares the profile read from the fixture with this
    // one, another compares the file written from this one with the fixture.
    MachineProfile p;
    p.MachineName = QStringLiteral("Fräse 1");
    p.SourcePath = QStringLiteral("/home/meister/Werkstatt/Fräse 1/Quelle/");
    p.GroupPath = QStringLiteral("/home/meister/Werkstatt/Fräse 1/Gruppe/");
    p.LogPath = QStringLiteral("/home/meister/Werkstatt/Fräse 1/Log/");
    p.RequestName = QStringLiteral("%9000");
    p.SendName = QStringLiteral("O,9");
    p.StartChar = QStringLiteral("%");
    p.StartCtlChar = QStringLiteral("\x12");
    p.EndCharStr = QStringLiteral("$14");
    p.CheckEndProg = true;
    p.AddName = true;
    p.Header = 30;
    p.Trailer = 40;
    p.SndEndOfLine = QStringLiteral("CR LF");
    p.RcvEndOfLine = QStringLiteral("LF");
    p.StartDelay = 2;
    p.SendDelay = 3;
    p.LineDelay = 4;
    p.StopDelay = 5;
    p.ExitDelay = 6;
    p.BreakDelay = 7;
    p.StartCncName = QStringLiteral("(");
    p.EndCncName = QStringLiteral("ß€)");
    p.StartPrgName = QStringLiteral("O");
    p.EndPrgName = QStringLiteral(";");
    p.SearchName = QStringLiteral("N");
    p.SearchExt = QStringLiteral("*.nc;*.h");
    p.Extention = QStringLiteral(".nc");
    p.SaveName = QStringLiteral("PRG");
    p.FileTime = true;
    p.ClearSpace = true;
    p.LineStart = 100;
    p.LineStep = 5;
    p.LineSize = 6;
    p.LineFill = true;
    p.LineSpace = 2;
    p.ComPort = 3;
    p.Baud = 19200;
    p.Parity = ParityKind::Even;
    p.Databits = 7;
    p.Stopbits = 2;
    // Hardware flow options combine as bit flags, while software flow is a single mode.
    p.HWFlowOptions = HwUseRTS | HwRequireCTS;
    p.SWFlowOptions = SWFlowMode::Both;
    p.XonChar = 17;
    p.XoffChar = 19;
    return p;
}

QByteArray FixtureFile()
{
    // The path comes from a build-time macro; a file that cannot be opened yields an empty array,
    // which the tests reject before comparing.
    QFile file(QStringLiteral(WENDRIX_SETTINGS_FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
} // namespace

class TestProfileStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void roundTripOfAllGroups()
    {
        MachineProfile written;
        setProfileDefaults(written, QStringLiteral("FRAES1"));
        written.StartCtlChar = QStringLiteral("\x12");
        written.CheckEndProg = true;
        written.Parity = ParityKind::Mark;
        written.HWFlowOptions = HwUseDTR | HwRequireDSR | HwUseRTS | HwRequireCTS;
        written.SWFlowOptions = SWFlowMode::Transmit;
        written.EndCncName = QStringLiteral("ß€");
        written.AlwaysOn = true;
        writeOptionsGroup(written, SettingsRoot::User, optionsKeyPath("FRAES1"));
        writeComPortGroup(written, SettingsRoot::User, comPortKeyPath("FRAES1"));
        writeStartupMachine(written, SettingsRoot::User);

        QSettings file = UserFile();
        file.beginGroup("SOFTWARE/Wendrix/Maschinen/FRAES1/Options");
        // The Options group holds 35 keys after the write, the version limits not among them while
        // they are at their defaults; flags are stored as the text "1".
        QCOMPARE(file.childKeys().size(), 35);
        QCOMPARE(file.value("AddName").toString(), QStringLiteral("1"));
        file.endGroup();
        // Parity is stored by name, and each hardware flow flag as its own 0 or 1 value.
        QCOMPARE(file.value("SOFTWARE/Wendrix/Maschinen/FRAES1/ComPort/Parity").toString(),
                 QStringLiteral("Mark"));
        QCOMPARE(file.value("SOFTWARE/Wendrix/Maschinen/FRAES1/ComPort/DTRFlow").toInt(), 1);
        QCOMPARE(file.value("SOFTWARE/Wendrix/Maschinen/FRAES1/ComPort/RTSFlow").toInt(), 1);

        MachineProfile read;
        // The start-up name is read first because the group paths below are built from it.
        readStartupMachine(read, SettingsRoot::User);
        readOptionsGroup(read, SettingsRoot::User, optionsKeyPath(read.MachineName));
        readComPortGroup(read, SettingsRoot::User, comPortKeyPath(read.MachineName));
        QCOMPARE(read.MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(read.SourcePath, written.SourcePath);
        QCOMPARE(read.StartCtlChar, written.StartCtlChar);
        QCOMPARE(read.EndCncName, written.EndCncName);
        QCOMPARE(read.CheckEndProg, true);
        // Fields left as setProfileDefaults set them, such as BreakDelay 20 and LineSpace 1, come
        // back too.
        QCOMPARE(read.BreakDelay, 20);
        QCOMPARE(read.LineSpace, 1);
        QCOMPARE(read.Parity, ParityKind::Mark);
        QCOMPARE(read.HWFlowOptions, written.HWFlowOptions);
        QCOMPARE(read.SWFlowOptions, SWFlowMode::Transmit);
        QCOMPARE(read.XoffChar, 19);
        QCOMPARE(read.AlwaysOn, true);
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"FRAES1"});
    }

    void comPortConversions_data()
    {
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("databits");
        QTest::addColumn<int>("stopbits");
        QTest::addColumn<int>("xon");
        QTest::addColumn<int>("parityRead");
        QTest::addColumn<int>("databitsRead");
        QTest::addColumn<int>("stopbitsRead");
        QTest::addColumn<int>("xonRead");
        // Parity names match in any case, and unknown or empty ones give 0. Data bits are kept
        // within 5..8 (9 gives 8, 4 gives 5) and stop bits within 1..2 (0 gives 1, 3 gives 2).
        // XonChar keeps its low eight bits (273 - 256 = 17).
        QTest::newRow("small letters, too many bits") << "even" << 9 << 0 << 17 << 2 << 8 << 1 << 17;
        QTest::newRow("space, too few bits") << "Space" << 4 << 3 << 273 << 4 << 5 << 2 << 17;
        QTest::newRow("odd") << "Odd" << 7 << 1 << 0 << 1 << 7 << 1 << 0;
        QTest::newRow("other letter") << "Xyz" << 8 << 2 << 19 << 0 << 8 << 2 << 19;
        QTest::newRow("empty") << "" << 8 << 2 << 19 << 0 << 8 << 2 << 19;
    }
    void comPortConversions()
    {
        QFETCH(QString, parity);
        QFETCH(int, databits);
        QFETCH(int, stopbits);
        QFETCH(int, xon);
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("M"));
        writeComPortGroup(p, SettingsRoot::User, comPortKeyPath("M"));
        {
            // The block destroys the QSettings object, so its changes reach the file before
            // readComPortGroup reads it.
            QSettings file = UserFile();
            file.beginGroup("SOFTWARE/Wendrix/Maschinen/M/ComPort");
            file.setValue("Parity", parity);
            file.setValue("Databits", databits);
            file.setValue("Stopbits", stopbits);
            file.setValue("XonChar", xon);
            file.setValue("SoftwareReceiveFlow", 7); // any number but 0 is yes
        }
        MachineProfile read;
        readComPortGroup(read, SettingsRoot::User, comPortKeyPath("M"));
        QTEST(static_cast<int>(read.Parity), "parityRead");
        QTEST(read.Databits, "databitsRead");
        QTEST(read.Stopbits, "stopbitsRead");
        QTEST(read.XonChar, "xonRead");
        // Only the receive flag was given a non-zero value, so the mode read is Receive.
        QCOMPARE(read.SWFlowOptions, SWFlowMode::Receive);
    }

    void missingValueStopsTheReadThere()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("ALT"));
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("ALT"));
        {
            QSettings file = UserFile();
            file.remove("SOFTWARE/Wendrix/Maschinen/ALT/Options/CheckEndProg");
            // FileTime and Trailer are changed to show how far the read got: FileTime is read
            // before CheckEndProg, Trailer after it.
            file.setValue("SOFTWARE/Wendrix/Maschinen/ALT/Options/FileTime", 1);
            file.setValue("SOFTWARE/Wendrix/Maschinen/ALT/Options/Trailer", 4);
        }
        MachineProfile read;
        // Presets that a complete read would overwrite; after the failure Trailer stays 99
        // although the file holds 4.
        read.Trailer = 99;
        read.AddName = false;
        try {
            readOptionsGroup(read, SettingsRoot::User, optionsKeyPath("ALT"));
            QFAIL("the read must fail");
        } catch (const SettingsError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to get data for 'CheckEndProg'"));
        }
        QVERIFY(read.FileTime); // read before the missing value
        QCOMPARE(read.SaveName, QStringLiteral("PRG"));
        QCOMPARE(read.AddName, false); // after it: old contents
        QCOMPARE(read.Trailer, 99);
    }

    void wrongTypeIsReported()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("M"));
        writeComPortGroup(p, SettingsRoot::User, comPortKeyPath("M"));
        UserFile().setValue("SOFTWARE/Wendrix/Maschinen/M/ComPort/Baud", "schnell");
        MachineProfile read;
        // This first read checks only the exception type; the second catches it again to compare
        // the message.
        QVERIFY_THROWS_EXCEPTION(SettingsError,
                                 readComPortGroup(read, SettingsRoot::User, comPortKeyPath("M")));
        try {
            readComPortGroup(read, SettingsRoot::User, comPortKeyPath("M"));
        } catch (const SettingsError &error) {
            QCOMPARE(error.message(), QStringLiteral("Invalid data type for 'Baud'"));
        }
        // ComPort, read before Baud, already holds the stored 1 when the read stops.
        QCOMPARE(read.ComPort, 1);
    }

    void missingKeysChangeNothing()
    {
        MachineProfile p;
        p.SourcePath = QStringLiteral("unchanged");
        p.MachineName = QStringLiteral("keep");
        // Reads of keys that do not exist throw nothing and change no field.
        readOptionsGroup(p, SettingsRoot::User, optionsKeyPath("NOPE"));
        readComPortGroup(p, SettingsRoot::User, comPortKeyPath("NOPE"));
        readStartupMachine(p, SettingsRoot::User);
        QCOMPARE(p.SourcePath, QStringLiteral("unchanged"));
        QCOMPARE(p.MachineName, QStringLiteral("keep"));
        QVERIFY(readMachineList(SettingsRoot::User).isEmpty());
        QVERIFY(!profileKeyExists(SettingsRoot::User, optionsKeyPath("NOPE")));
    }

    void keyNamesIgnoreCase()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("Fraes1"));
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("Fraes1"));
        QVERIFY(profileKeyExists(SettingsRoot::User, optionsKeyPath("FRAES1")));
        p.StartDelay = 33;
        // A path with backslashes, a leading backslash and other letter cases names the same key
        // as optionsKeyPath.
        writeNumberingGroup(p, SettingsRoot::User, "\\software\\WENDRIX\\maschinen\\FRAES1\\options");
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("FRAES1"));
        // Writing under FRAES1 reuses the existing key Fraes1 rather than adding a second one.
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"Fraes1"}); // one key, stored spelling
        MachineProfile read;
        readOptionsGroup(read, SettingsRoot::User, optionsKeyPath("fraes1"));
        QCOMPARE(read.StartDelay, 33);
    }

    void machineWideRoot()
    {
        MachineProfile admin;
        setProfileDefaults(admin, QStringLiteral("M"));
        admin.RequestName = QStringLiteral("900");
        writeOptionsGroup(admin, SettingsRoot::Machine, optionsKeyPath("M"));
        QVERIFY(profileKeyExists(SettingsRoot::Machine, optionsKeyPath("M")));
        // The machine-wide root is a separate file, so the user root does not see its key.
        QVERIFY(!profileKeyExists(SettingsRoot::User, optionsKeyPath("M")));
        MachineProfile read;
        readOptionsGroup(read, SettingsRoot::Machine, optionsKeyPath("M"));
        QCOMPARE(read.RequestName, QStringLiteral("900"));
        QVERIFY(QFile::exists(env->machineSettingsDir() + "/Wendrix/Wendrix.conf"));
    }

    void numberingGroupOnly()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("M"));
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("M"));
        p.LineStart = 5;
        p.LineFill = false;
        p.StartDelay = 60;
        // writeNumberingGroup writes LineStart and LineFill but not StartDelay, so the 60 never
        // reaches the file.
        writeNumberingGroup(p, SettingsRoot::User, optionsKeyPath("M"));
        MachineProfile read;
        readNumberingGroup(read, SettingsRoot::User, optionsKeyPath("M"));
        QCOMPARE(read.LineStart, 5);
        QCOMPARE(read.LineFill, false);
        QCOMPARE(read.StartDelay, 0); // not a numbering value
        readOptionsGroup(read, SettingsRoot::User, optionsKeyPath("M"));
        // 5 is the StartDelay stored by the full write with the defaults above.
        QCOMPARE(read.StartDelay, 5);
    }

    // A settings file as the program has always written it: the layout users already have
    // on disk. Reading it must give the profile back, and writing that profile must give
    // the same file byte for byte.
    void readsTheExistingFileLayout()
    {
        const QByteArray fixture = FixtureFile();
        QVERIFY(!fixture.isEmpty());
        // The fixture is placed where the store looks for the per-user file before anything reads
        // it.
        QVERIFY(QDir().mkpath(env->userSettingsDir() + "/Wendrix"));
        QFile file(env->userSettingsDir() + "/Wendrix/Wendrix.conf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixture);
        file.close();

        MachineProfile read;
        readStartupMachine(read, SettingsRoot::User);
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{read.MachineName});
        readOptionsGroup(read, SettingsRoot::User, optionsKeyPath(read.MachineName));
        readComPortGroup(read, SettingsRoot::User, comPortKeyPath(read.MachineName));
        // Compares every field through the profile's equality operator, so any value read wrongly
        // fails here.
        QVERIFY(read == StoredProfile());
    }

    void writesTheExistingFileLayout()
    {
        SettingsKey ports(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
        ports.removeKey(); // only what is written below is in the file
        // The removal must be committed before the writes, or the old key would remain in the
        // compared file.
        QVERIFY(ports.commit());
        const MachineProfile p = StoredProfile();
        writeStartupMachine(p, SettingsRoot::User);
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(p.MachineName));
        writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(p.MachineName));
        QFile file(env->userSettingsDir() + "/Wendrix/Wendrix.conf");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), FixtureFile());
        file.close();

        // Switched on and off again, the machine stays off (the value now stored).
        MachineProfile toggled = p;
        toggled.AlwaysOn = true;
        writeComPortGroup(toggled, SettingsRoot::User, comPortKeyPath(p.MachineName));
        toggled.AlwaysOn = false;
        writeComPortGroup(toggled, SettingsRoot::User, comPortKeyPath(p.MachineName));
        MachineProfile read = p;
        // read is preset to true, so false can only come from a value stored in the file.
        read.AlwaysOn = true;
        readComPortGroup(read, SettingsRoot::User, comPortKeyPath(p.MachineName));
        QCOMPARE(read.AlwaysOn, false);
    }

    // The version limits: not written while they are the defaults (the layout stays), read
    // back once changed, the defaults when they are missing.
    void versionLimits()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("FRAES1"));
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("FRAES1"));
        QSettings file = UserFile();
        // At their defaults the version limits stay out of the file, keeping the fixture's layout.
        QVERIFY(!file.contains("SOFTWARE/Wendrix/Maschinen/FRAES1/Options/VersionDays"));
        p.VersionDays = 0;
        p.VersionMinimum = 25;
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("FRAES1"));
        MachineProfile read;
        // read starts from the defaults, so the 0 and 25 checked below can only come from the
        // file.
        setProfileDefaults(read, QStringLiteral("FRAES1"));
        readOptionsGroup(read, SettingsRoot::User, optionsKeyPath("FRAES1"));
        QCOMPARE(read.VersionDays, 0);
        QCOMPARE(read.VersionMinimum, 25);
        MachineProfile fresh;
        QCOMPARE(fresh.VersionDays, 90);
        QCOMPARE(fresh.VersionMinimum, 10);
    }

    // Machines named like the subkeys of a machine: an empty machine name must not reach
    // their keys (start-up failed with "Failed to get data for 'LineDelay'" when a machine
    // "Options" existed), and writing under it must not change them.
    void emptyMachineNameNamesNoMachine()
    {
        // Machines named Options and ComPort have keys that a path built from an empty name could
        // reach.
        for (const QString name : {QStringLiteral("Options"), QStringLiteral("ComPort")}) {
            MachineProfile stored = StoredProfile();
            stored.MachineName = name;
            writeOptionsGroup(stored, SettingsRoot::User, optionsKeyPath(name));
            writeComPortGroup(stored, SettingsRoot::User, comPortKeyPath(name));
        }
        QFile file(UserFile().fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        // Neither path built from an empty name exists, although machines with those names do.
        QVERIFY(!profileKeyExists(SettingsRoot::User, optionsKeyPath(QString())));
        QVERIFY(!profileKeyExists(SettingsRoot::User, comPortKeyPath(QString())));
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("Standard"));
        const MachineProfile defaults = p;
        readOptionsGroup(p, SettingsRoot::User, optionsKeyPath(QString()));
        readNumberingGroup(p, SettingsRoot::User, optionsKeyPath(QString()));
        readComPortGroup(p, SettingsRoot::User, comPortKeyPath(QString()));
        // Reads with an empty name leave every default in place.
        QVERIFY(p == defaults);

        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(QString()));
        writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(QString()));
        // Writes and the key removal with an empty name leave the file byte for byte as before.
        removeMachineKey(SettingsRoot::User, QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // Both machines remain in the list.
        QCOMPARE(readMachineList(SettingsRoot::User), (QStringList{"ComPort", "Options"}));
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_ProfileStore.moc"
