#include "library/MachineProfile.h"
#include "transfer/ControlPreset.h"
#include "transfer/ProtocolSettings.h"
#include "transfer/Reception.h"
#include "transfer/SendPreparation.h"

#include <QTemporaryDir>
#include <QTest>

// A profile with a preset's format taken over the way the transfer configuration takes its
// controls over, so that trimming and the other rules of saving apply.
static MachineProfile profileWithFormat(const ControlPreset &preset, const QString &folder)
{
    MachineProfile profile;
    setProfileDefaults(profile, QStringLiteral("M1"));
    profile.SourcePath = profile.GroupPath = profile.LogPath = folder;
    ProtocolControls controls = protocolControlsFromProfile(profile);
    ControlPresets::applyFormat(controls, preset);
    const ProtocolSaveResult saved = saveProtocolControls(controls, profile);
    Q_ASSERT(saved.Ok);
    computeDerivedValues(profile);
    return profile;
}

class TestControlPreset : public QObject
{
    Q_OBJECT

private slots:
    void everyPresetIsComplete()
    {
        QVERIFY(ControlPresets::all().size() >= 6);
        for (const ControlPreset &preset : ControlPresets::all()) {
            QVERIFY2(!preset.source.isEmpty(), qPrintable(preset.name));
            QVERIFY(!preset.startChar.isEmpty());
            QVERIFY(preset.dataBits == 7 || preset.dataBits == 8);
            QCOMPARE(ControlPresets::find(preset.name), &preset);
        }
        QCOMPARE(ControlPresets::find(ControlPresets::CustomName), nullptr);
    }

    // A program as each control punches it: received, its names are found; sent, it goes out
    // from its first line, unchanged in its head.
    void programsOfEachControl_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QString>("ncName");
        QTest::addColumn<QString>("programName");

        const auto preset = [](const char *start) {
            for (const ControlPreset &p : ControlPresets::all())
                if (p.name.startsWith(QLatin1String(start)))
                    return p.name;
            return QString();
        };
        QTest::newRow("Fanuc O-number with comment")
            << preset("Fanuc") << QStringList{"%", "O1234 (WELLE)", "N10 G0 X0", "N20 M30"} << "1234"
            << "WELLE";
        QTest::newRow("Haas") << preset("Haas") << QStringList{"%", "O01000 (FLANSCH 2)", "T1 M6", "M30"}
                              << "01000"
                              << "FLANSCH2";
        QTest::newRow("Sinumerik head")
            << preset("Siemens") << QStringList{"%_N_WELLE_2_MPF", ";$PATH=/_N_MPF_DIR", "G0 X0", "M30"}
            << "WELLE_2" << QString();
        QTest::newRow("Heidenhain plain language")
            << preset("Heidenhain")
            << QStringList{"BEGIN PGM HAMMER MM", "1 BLK FORM 0.1 Z X+0 Y+0 Z-20", "2 END PGM HAMMER MM"}
            << "HAMMER" << QString();
        QTest::newRow("Heidenhain inch")
            << preset("Heidenhain")
            << QStringList{"BEGIN PGM 17 INCH", "1 L X+0 R0 FMAX", "2 END PGM 17 INCH"} << "17" << QString();
        QTest::newRow("Mazak") << preset("Mazak") << QStringList{"%", "O0815 (BOHRBILD)", "M30"} << "0815"
                               << "BOHRBILD";
        QTest::newRow("Okuma") << preset("Okuma") << QStringList{"$ACHSE.MIN%", "N1 G0 X0", "M02"} << "ACHSE"
                               << QString();
    }

    void programsOfEachControl()
    {
        QFETCH(QString, preset);
        QFETCH(QStringList, program);
        QFETCH(QString, ncName);
        QFETCH(QString, programName);
        QTemporaryDir folder;
        const MachineProfile profile = profileWithFormat(*ControlPresets::find(preset), folder.path());

        const ReceivedNames names = findReceivedNames(profile, program);
        QCOMPARE(names.NcName, ncName);
        QCOMPARE(names.ProgramName, programName);
        QVERIFY(!names.IsRequest);

        // Sent as the file holds it: the head goes out from the first line, untouched.
        QFile file(folder.filePath(QStringLiteral("TEIL.NC")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(program.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        file.close();
        const PreparedQueue prepared = prepareSendQueue(profile, QStringLiteral("TEIL.NC"));
        QCOMPARE(prepared.result, PreparedQueue::Result::Ready);
        QVERIFY(prepared.lines.size() >= 2);
        QCOMPARE(prepared.sendIndex, 0);
        QCOMPARE(prepared.lines.mid(0, 2), program.mid(0, 2));
    }

    void lineChangesAreListedThenApplied()
    {
        MachineProfile profile;
        setProfileDefaults(profile, QStringLiteral("M1"));
        profile.Baud = 2400;
        profile.Parity = ParityKind::None;
        profile.Databits = 7;
        profile.Stopbits = 1;
        profile.HWFlowOptions = HwUseRTS | HwRequireCTS;
        profile.SWFlowOptions = SWFlowMode::None;
        const ControlPreset &haas = *ControlPresets::find(QStringLiteral("Haas"));

        const QList<PresetChange> changes = ControlPresets::lineChanges(profile, haas);
        const QList<PresetChange> expected = {
            {"Baudrate", "2400", "9600"},
            {"Parität", "None", "Even"},
            {"Stop Bits", "1", "2"},
            {"RTS/CTS", "ein", "aus"},
            {"Software-Transfer", "aus", "ein"},
            {"Software-Empfang", "aus", "ein"},
        };
        QCOMPARE(changes, expected);
        QCOMPARE(ControlPresets::changeList(changes).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Baudrate: 2400 → 9600"));
        QCOMPARE(ControlPresets::lineMatch(profile), ControlPresets::CustomName);

        ControlPresets::applyLine(profile, haas);
        QVERIFY(ControlPresets::lineChanges(profile, haas).isEmpty());
        QCOMPARE(ControlPresets::lineMatch(profile), haas.name);
        QCOMPARE(profile.XonChar, 17);
        QCOMPARE(profile.XoffChar, 19);

        // A field changed afterwards makes the settings the operator's own.
        profile.Baud = 19200;
        QCOMPARE(ControlPresets::lineMatch(profile), ControlPresets::CustomName);
    }

    void formatChangesShowBlanksAndEmptyFields()
    {
        MachineProfile profile;
        setProfileDefaults(profile, QStringLiteral("M1"));
        ProtocolControls controls = protocolControlsFromProfile(profile);
        const ControlPreset &heidenhain = *ControlPresets::find(ControlPresets::all().at(3).name);
        const QString list = ControlPresets::changeList(ControlPresets::formatChanges(controls, heidenhain));
        QVERIFY2(list.contains(QStringLiteral("NC-Namen suchen bis: (leer) → (Leerzeichen)")),
                 qPrintable(list));
        QVERIFY(list.contains(QStringLiteral("NC-Programmstart beginnt bei: % → BEGIN PGM")));

        ControlPresets::applyFormat(controls, heidenhain);
        QCOMPARE(ControlPresets::formatMatch(controls), heidenhain.name);
        controls.Trailer = QStringLiteral("5");
        QCOMPARE(ControlPresets::formatMatch(controls), ControlPresets::CustomName);
    }
};

QTEST_GUILESS_MAIN(TestControlPreset)
#include "tst_ControlPreset.moc"
