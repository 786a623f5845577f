#include "TestEnvironment.h"
#include "transfer/ProtocolSettings.h"

#include <QtTest>

#include <memory>

namespace {

// A profile in which every transfer setting differs from its default.
MachineProfile UnusualProfile(const QString &root)
{
    MachineProfile p;
    setProfileDefaults(p, QStringLiteral("FRAES1"));
    p.SourcePath = root + "/q";
    p.GroupPath = root + "/g";
    p.LogPath = root + "/l";
    p.StartDelay = 60;
    p.SendDelay = 2;
    p.LineDelay = 20;
    p.StopDelay = 10;
    p.ExitDelay = 3;
    p.BreakDelay = 90;
    p.StartCtlChar = QStringLiteral(" \x12");
    p.StartChar = QStringLiteral("$");
    p.Header = 12;
    p.Trailer = -3;
    p.AddName = false;
    p.SndEndOfLine = QStringLiteral("LfCr");
    p.SendName = QStringLiteral("O*");
    p.EndCharStr = QStringLiteral("37");
    p.CheckEndProg = true;
    p.StartCncName = QStringLiteral("O");
    p.EndCncName = QStringLiteral(" ");
    p.StartPrgName = QStringLiteral("[");
    p.EndPrgName = QStringLiteral("]");
    p.SearchName = QStringLiteral("N1 X");
    p.SearchExt = QStringLiteral("N2 Z");
    p.Extention = QStringLiteral("D");
    p.RcvEndOfLine = QStringLiteral("Cr");
    p.ClearSpace = false;
    p.FileTime = true;
    p.SaveName = QStringLiteral("CNC PRG");
    p.RequestName = QStringLiteral("9999");
    return p;
}

} // namespace

class TestProtocolSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    QString root;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        root = env->path("work");
    }
    void cleanup() { env.reset(); }

    void unchangedControlsGiveTheSameProfile()
    {
        MachineProfile p = UnusualProfile(root);
        p.EndCncName.clear(); // a blank would be trimmed away
        const MachineProfile before = p;
        const ProtocolSaveResult result = saveProtocolControls(protocolControlsFromProfile(p), p);
        QVERIFY(result.Ok);
        QVERIFY(p == before);
        QVERIFY(QDir(root + "/q").exists());
        QVERIFY(QDir(root + "/g").exists());
        QVERIFY(QDir(root + "/l").exists());
    }

    void everyControlIsTakenOver()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("STANDARD"));
        MachineProfile wanted = UnusualProfile(root);
        wanted.EndCncName.clear();
        const ProtocolSaveResult result = saveProtocolControls(protocolControlsFromProfile(wanted), p);
        QVERIFY(result.Ok);
        wanted.MachineName = p.MachineName; // not a transfer setting
        QVERIFY(p == wanted);
    }

    void textsAreTrimmedExceptTheControlCharacter()
    {
        MachineProfile p = UnusualProfile(root);
        ProtocolControls c = protocolControlsFromProfile(p);
        QString *texts[] = {&c.StartChar,   &c.EndCharStr, &c.StartPrgName, &c.EndPrgName, &c.StartCncName,
                            &c.EndCncName,  &c.SearchName, &c.SearchExt,    &c.SendName,   &c.SaveName,
                            &c.RequestName, &c.Extention,  &c.SourcePath,   &c.GroupPath,  &c.LogPath};
        for (QString *text : texts)
            *text = QStringLiteral("  ") + *text + QStringLiteral(" \t");
        c.StartCtlChar = QStringLiteral(" DC2 ");
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.StartChar, QStringLiteral("$"));
        QCOMPARE(p.EndCncName, QStringLiteral(" ")); // blanks alone stay one blank: the name ends there
        QCOMPARE(p.SaveName, QStringLiteral("CNC PRG"));
        QCOMPARE(p.RequestName, QStringLiteral("9999"));
        QCOMPARE(p.SourcePath, root + "/q");
        QCOMPARE(p.StartCtlChar, QStringLiteral(" DC2 "));
    }

    void spinFields_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        QTest::newRow("in range") << 7 << "7"
                                  << "7" << 7;
        QTest::newRow("above: the bound") << 20 << "10"
                                          << "10" << 10;
        QTest::newRow("below: the bound") << 0 << "1"
                                          << "1" << 1;
        QTest::newRow("emptied field") << 5 << "5"
                                       << "" << 1;
        QTest::newRow("not a number") << 5 << "5"
                                      << "abc" << 1;
        QTest::newRow("typed above") << 5 << "5"
                                     << "99" << 10;
    }
    void spinFields()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, taken);
        MachineProfile p = UnusualProfile(root);
        p.StopDelay = stored;
        ProtocolControls c = protocolControlsFromProfile(p);
        QCOMPARE(c.StopDelay, shown);
        c.StopDelay = typed;
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.StopDelay, taken);
    }

    void spinRanges()
    {
        MachineProfile p = UnusualProfile(root);
        p.StartDelay = p.SendDelay = p.LineDelay = p.StopDelay = p.ExitDelay = p.BreakDelay = 1000;
        const ProtocolControls c = protocolControlsFromProfile(p);
        QCOMPARE(
            (QStringList{c.StartDelay, c.SendDelay, c.LineDelay, c.StopDelay, c.ExitDelay, c.BreakDelay}),
            (QStringList{"60", "60", "20", "10", "60", "90"}));
    }

    // The line delay may be 0 (no delay); an emptied field still gives one tick.
    void lineDelayZero()
    {
        MachineProfile p = UnusualProfile(root);
        p.LineDelay = 0;
        ProtocolControls c = protocolControlsFromProfile(p);
        QCOMPARE(c.LineDelay, QStringLiteral("0"));
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.LineDelay, 0);
        for (const QString &typed : {QString(), QStringLiteral("abc")}) {
            c.LineDelay = typed;
            QVERIFY(saveProtocolControls(c, p).Ok);
            QCOMPARE(p.LineDelay, 1);
        }
        c.LineDelay = QStringLiteral("-3");
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.LineDelay, 0);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("trailer");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("failedField");
        QTest::addColumn<QString>("message");
        const int none = int(ProtocolField::None), trailer = int(ProtocolField::Trailer),
                  header = int(ProtocolField::Header);
        QTest::newRow("numbers") << "5"
                                 << "3" << true << none << "";
        QTest::newRow("negative, blanks") << " -2 "
                                          << "+4" << true << none << "";
        QTest::newRow("largest") << "1000"
                                 << "0" << true << none << "";
        QTest::newRow("letters")
            << "5"
            << "abc" << false << header
            << "Anzahl Ctl-Zeichen als Vorspann senden: 'abc' ist keine gültige ganze Zahl.";
        QTest::newRow("empty trailer")
            << ""
            << "3" << false << trailer
            << "Anzahl Ctl-Zeichen als Nachspann senden: '' ist keine gültige ganze Zahl.";
        QTest::newRow("trailer first")
            << "x"
            << "y" << false << trailer
            << "Anzahl Ctl-Zeichen als Nachspann senden: 'x' ist keine gültige ganze Zahl.";
        QTest::newRow("fraction")
            << "1.5"
            << "3" << false << trailer
            << "Anzahl Ctl-Zeichen als Nachspann senden: '1.5' ist keine gültige ganze Zahl.";
        QTest::newRow("beyond int")
            << "0"
            << "99999999999" << false << header
            << "Anzahl Ctl-Zeichen als Vorspann senden: '99999999999' ist keine gültige "
               "ganze Zahl.";
        QTest::newRow("too many") << "0"
                                  << "1001" << false << header
                                  << "Anzahl Ctl-Zeichen als Vorspann senden: höchstens 1000 Zeichen.";
    }
    void counts()
    {
        QFETCH(QString, trailer);
        QFETCH(QString, header);
        QFETCH(bool, ok);
        QFETCH(int, failedField);
        QFETCH(QString, message);
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("STANDARD"));
        const MachineProfile before = p;
        ProtocolControls c = protocolControlsFromProfile(UnusualProfile(root));
        c.Trailer = trailer;
        c.Header = header;
        const ProtocolSaveResult result = saveProtocolControls(c, p);
        QCOMPARE(result.Ok, ok);
        QCOMPARE(int(result.Field), failedField);
        QCOMPARE(result.Message, message);
        if (ok) {
            QCOMPARE(p.Trailer, trailer.trimmed().toInt());
            QCOMPARE(p.Header, header.toInt());
        } else {
            QVERIFY(p == before); // also the texts taken over before the failing field
            QVERIFY(!QDir(root).exists());
        }
    }

    void emptyFolderField_data()
    {
        QTest::addColumn<int>("empty");
        QTest::newRow("source") << int(ProtocolField::SourcePath);
        QTest::newRow("group") << int(ProtocolField::GroupPath);
        QTest::newRow("logbook, blanks only") << int(ProtocolField::LogPath);
    }
    void emptyFolderField()
    {
        QFETCH(int, empty);
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("STANDARD"));
        const MachineProfile before = p;
        ProtocolControls c = protocolControlsFromProfile(UnusualProfile(root));
        const auto field = ProtocolField(empty);
        (field == ProtocolField::SourcePath  ? c.SourcePath
         : field == ProtocolField::GroupPath ? c.GroupPath
                                             : c.LogPath) = QStringLiteral("   ");
        const ProtocolSaveResult result = saveProtocolControls(c, p);
        QVERIFY(!result.Ok);
        QCOMPARE(result.Field, field);
        QCOMPARE(result.Message, QStringLiteral("Unable to create directory"));
        QVERIFY(p == before);
        QVERIFY(!QDir(root).exists()); // no folder made for a refused save
    }

    void foldersAreCreatedWithTheirParents()
    {
        MachineProfile p = UnusualProfile(root);
        ProtocolControls c = protocolControlsFromProfile(p);
        c.SourcePath = root + "/a/b/c";
        QVERIFY(saveProtocolControls(c, p).Ok);
        QVERIFY(QDir(root + "/a/b/c").exists());
    }

    void folderThatCannotBeMadeIsSkipped()
    {
        QFile blocker(env->path("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MachineProfile p = UnusualProfile(root);
        ProtocolControls c = protocolControlsFromProfile(p);
        c.GroupPath = env->path("file/below");
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.GroupPath, env->path("file/below"));
        QVERIFY(QDir(root + "/l").exists());
    }

    void sendLineEndLabels_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("CrLf") << "CrLf"
                              << "Cr"
                              << "Lf";
        QTest::newRow("Cr alone") << "Cr  "
                                  << "Cr"
                                  << "  ";
        QTest::newRow("one blank, shown unchanged") << "Lf "
                                                    << "Lf"
                                                    << " ";
    }
    void sendLineEndLabels()
    {
        QFETCH(QString, stored);
        QFETCH(QString, first);
        QFETCH(QString, second);
        MachineProfile p = UnusualProfile(root);
        p.SndEndOfLine = stored;
        const ProtocolControls c = protocolControlsFromProfile(p);
        QCOMPARE(c.LabelA, first);
        QCOMPARE(c.LabelB, second);
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.SndEndOfLine, stored);
    }

    void labelClicks_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("nextFirst");
        QTest::addColumn<QString>("nextSecond");
        QTest::newRow("Cr") << "Cr"
                            << "Lf"
                            << "Lf";
        QTest::newRow("Lf") << "Lf"
                            << "Cr"
                            << "  ";
        QTest::newRow("blank") << "  "
                               << "Cr"
                               << "Cr";
        QTest::newRow("one blank") << " "
                                   << "Cr"
                                   << "  ";
        QTest::newRow("other") << "xy"
                               << "Cr"
                               << "  ";
    }
    void labelClicks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, nextFirst);
        QFETCH(QString, nextSecond);
        QCOMPARE(nextFirstLineEndName(caption), nextFirst);
        QCOMPARE(nextSecondLineEndName(caption), nextSecond);
    }

    void secondLabelCyclesInThreeClicks()
    {
        QString caption = QStringLiteral("Lf");
        for (int i = 0; i < 3; ++i)
            caption = nextSecondLineEndName(caption);
        QCOMPARE(caption, QStringLiteral("Lf"));
    }

    void receiveLineEnd_data()
    {
        QTest::addColumn<bool>("cr");
        QTest::addColumn<bool>("lf");
        QTest::addColumn<QString>("taken");
        QTest::newRow("Cr") << true << false << "Cr";
        QTest::newRow("Lf") << false << true << "Lf";
        QTest::newRow("neither keeps the stored value") << false << false << "Xx";
    }
    void receiveLineEnd()
    {
        QFETCH(bool, cr);
        QFETCH(bool, lf);
        QFETCH(QString, taken);
        MachineProfile p = UnusualProfile(root);
        p.RcvEndOfLine = QStringLiteral("Xx");
        ProtocolControls c = protocolControlsFromProfile(p);
        QVERIFY(!c.RcvCr && !c.RcvLf);
        c.RcvCr = cr;
        c.RcvLf = lf;
        QVERIFY(saveProtocolControls(c, p).Ok);
        QCOMPARE(p.RcvEndOfLine, taken);
    }

    // Settings under which no reception can begin are named.
    void settingsThatSilenceTheLine_data()
    {
        QTest::addColumn<QString>("startChar");
        QTest::addColumn<int>("software");
        QTest::addColumn<int>("xon");
        QTest::addColumn<int>("xoff");
        QTest::addColumn<QString>("reason");
        const int off = int(SWFlowMode::None), both = int(SWFlowMode::Both);
        QTest::newRow("defaults") << "%" << both << 17 << 19 << QString();
        QTest::newRow("no start text") << "" << off << 17 << 19 << "Kein Startzeichen";
        QTest::newRow("XON equals XOFF")
            << "%" << both << 17 << 17 << "XON und XOFF sind dasselbe Zeichen (17)";
        QTest::newRow("XON equals XOFF, no handshake") << "%" << off << 17 << 17 << QString();
        QTest::newRow("start text is XOFF")
            << "%" << both << 17 << 37 << "Das Startzeichen enthält das Zeichen 37";
    }

    void settingsThatSilenceTheLine()
    {
        QFETCH(QString, startChar);
        QFETCH(int, software);
        QFETCH(int, xon);
        QFETCH(int, xoff);
        QFETCH(QString, reason);
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("FRAES1"));
        p.StartChar = startChar;
        p.SWFlowOptions = SWFlowMode(software);
        p.XonChar = xon;
        p.XoffChar = xoff;
        const QString found = receptionSilencedBy(p);
        QVERIFY2(reason.isEmpty() ? found.isEmpty() : found.startsWith(reason), qPrintable(found));
    }
};

QTEST_GUILESS_MAIN(TestProtocolSettings)
#include "tst_ProtocolSettings.moc"
