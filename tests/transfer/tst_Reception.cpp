#include "ReceptionFeeder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "transfer/Reception.h"
#include "versions/ProgramVersions.h"

#include <QtTest>

#include <memory>

namespace {

const QDateTime Moment(QDate(2024, 12, 14), QTime(10, 58, 3));
const QString Header = QStringLiteral("{---------------  14.12.24 10:58:03  ---------------}");

} // namespace

// The receive path on its own, fed with the events of the serial component.
class TestReception : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    MachineProfile profile;
    RecordingReceptionHost host;
    std::unique_ptr<Reception> reception;

    QStringList Lines() const
    {
        QStringList lines = reception->state().ReceivedLines.lines();
        if (!lines.isEmpty() && lines.first() == Header)
            lines.removeFirst();
        return lines;
    }

    QStringList Logbook() const
    {
        return Cp1252::decode(ReadFile(profile.LogbookFile))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        profile = MachineProfile();
        setProfileDefaults(profile, QStringLiteral("FRAES1"));
        computeDerivedValues(profile);
        host = RecordingReceptionHost();
        reception = std::make_unique<Reception>(profile, host);
        reception->setClock([] { return Moment; });
    }

    void cleanup()
    {
        reception.reset();
        env.reset();
    }

    void workedExample()
    {
        FeedReception(*reception, QByteArray(20, '\0') + "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n%" +
                                      QByteArray(20, '\0'));
        const ReceptionState &s = reception->state();
        QVERIFY(s.Receiving);
        QCOMPARE(s.NcName, QString());
        QCOMPARE(s.ProgramName, QStringLiteral("WELLE2"));
        QCOMPARE(Lines(), QStringList({"%", "O1234 (WELLE 2)", "N10 G0 X0 Y0", "M30"}));
        QCOMPARE(s.LineBuffer, QStringLiteral("%"));
        // The start arms the countdown with BreakDelay (20 s): a reception always ends. Until
        // the first data line every character keeps it running: a slow head is no silence.
        QStringList expected = {"stop transmission", "send button 0", "arm 364", "arm 364",   "arm 364",
                                "arm 364",           "arm 364",       "arm 364", "arm 364",   "pacing 0",
                                "arm 364",           "pacing 0",      "arm 182", "pacing 182"};
        for (int i = 0; i < 20; ++i)
            expected << "arm 182";
        QCOMPARE(host.Calls, expected);
        QCOMPARE(host.Panels[1], QStringLiteral("Programmende gefunden"));
        QCOMPARE(host.Panels[2], QStringLiteral("M30"));

        host.Calls.clear();
        reception->receiveCountdownExpired();
        QVERIFY(!s.Receiving);
        QCOMPARE(host.Calls, QStringList({"lock 1"}));
        QCOMPARE(host.Panels[0], QStringLiteral("R"));
        QCOMPARE(host.Panels[1], QStringLiteral("Ende des Empfangs"));
        QCOMPARE(host.Panels[2], QStringLiteral("  ...  WELLE2"));
        QCOMPARE(ReadFile(profile.SourcePath + "/WELLE2"),
                 Cp1252::encode(Header) + "\r\n%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n");
        QCOMPARE(Logbook(),
                 QStringList(
                     {"14.12.24 10:58:03 [R] Empfang freigeben", "14.12.24 10:58:03 [R]   ...  WELLE2",
                      "14.12.24 10:58:03 [R] Gespeichert als " + profile.SourcePath + "/WELLE2 (4 Zeilen)"}));
        QVERIFY(s.ReceivedLines.isEmpty());
        QCOMPARE(s.ProgramName, QStringLiteral("WELLE2"));
        QVERIFY(host.Errors.isEmpty());
    }

    void lineEnds_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("rest");

        QTest::newRow("Lf only with Lf")
            << "Lf" << QByteArray("%\nN1\nN2\n") << QStringList{"%", "N1", "N2"} << QString();
        QTest::newRow("Cr only with Cr")
            << "Cr" << QByteArray("%\rN1\rN2\r") << QStringList{"%", "N1", "N2"} << QString();
        QTest::newRow("Cr Cr Lf with Cr")
            << "Cr" << QByteArray("%\r\r\nN1\r\r\nN2\r\r\n") << QStringList{"%", "N1", "N2"} << QString();
        QTest::newRow("Cr Lf with Cr")
            << "Cr" << QByteArray("%\r\nN1\r\n") << QStringList{"%", "N1"} << QString();
        QTest::newRow("blank line") << "Lf" << QByteArray("%\r\nN1\r\n\r\nN2\r\n")
                                    << QStringList{"%", "N1", "", "N2"} << QString();
        QTest::newRow("doubled Lf is one line end")
            << "Lf" << QByteArray("%\n\nN1\n\n") << QStringList{"%", "N1"} << QString();
        QTest::newRow("Cr only with Lf ends lines at Cr")
            << "Lf" << QByteArray("%\rN1\rN2\r") << QStringList{"%", "N1", "N2"} << QString();
        QTest::newRow("Lf only with Cr ends lines at Lf")
            << "Cr" << QByteArray("%\nN1\n\nN2\n%") << QStringList{"%", "N1", "N2"} << QString("%");
        QTest::newRow("Lf Cr with Lf: the Cr is ignored")
            << "Lf" << QByteArray("%\n\rN1\n\rN2\n\r") << QStringList{"%", "N1", "N2"} << QString();
        QTest::newRow("NUL between doubled Lf")
            << "Lf" << QByteArray("%\n", 2) + QByteArray(1, '\0') + "\nN1\n"
            << QStringList{"%", "", "N1"} << QString();
        QTest::newRow("percent inside a comment") << "Lf" << QByteArray("%\r\nN10 (50% VORSCHUB)\r\n%")
                                                  << QStringList{"%", "N10 (50% VORSCHUB)"} << QString("%");
        QTest::newRow("noise before the start character")
            << "Lf" << QByteArray("abc\r\nxyz%\r\nN1\r\n") << QStringList{"%", "N1"} << QString();
        QTest::newRow("code page 1252 text")
            << "Lf" << QByteArray("%\n(\xC4NDERUNG \x80)\n")
            << QStringList{"%", QString::fromUtf8("(ÄNDERUNG €)")} << QString();
    }

    void lineEnds()
    {
        QFETCH(QString, lineEnd);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(QString, rest);
        profile.RcvEndOfLine = lineEnd;
        computeDerivedValues(profile);
        FeedReception(*reception, bytes);
        QCOMPARE(Lines(), lines);
        QCOMPARE(reception->state().LineBuffer, rest);
    }

    void countdowns_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("arms");
        QTest::addColumn<bool>("endFound");

        QTest::newRow("NULs before the end leave the countdown alone")
            << QByteArray("%\nN1\n", 5) + QByteArray(3, '\0') << QStringList{"arm 364"} << false;
        QTest::newRow("data line after the end cancels it")
            << QByteArray("%\nM30\n", 6) + QByteArray(1, '\0') + "N10 X1\n" + QByteArray(2, '\0')
            << QStringList{"arm 182", "arm 182", "arm 364"} << false;
        QTest::newRow("M21 ends the program")
            << QByteArray("%\nN100 M21\n") << QStringList{"arm 182"} << true;
        QTest::newRow("lower-case m30 is no end") << QByteArray("%\nm30\n") << QStringList{} << false;
        QTest::newRow("question mark ends")
            << QByteArray("%\n(PROGRAMM?)\n") << QStringList{"arm 182"} << true;
        QTest::newRow("comment is a data line")
            << QByteArray("%\n(KOMMENTAR)\n") << QStringList{"arm 364"} << false;
        QTest::newRow("digits are neither") << QByteArray("%\n1234\n") << QStringList{} << false;
        QTest::newRow("each program end re-arms")
            << QByteArray("%\nM30\nM30\n") << QStringList{"arm 182", "arm 182"} << true;
    }

    void countdowns()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, arms);
        QFETCH(bool, endFound);
        FeedReception(*reception, bytes);
        QCOMPARE(host.LineArms(), arms);
        QCOMPARE(reception->state().EndFound, endFound);
    }

    void idleControlsOnlyUpdateTheLastControl()
    {
        FeedReception(*reception, QByteArray("N1\r\n", 4) + QByteArray(2, '\0') + "X\n");
        QVERIFY(host.Calls.isEmpty());
        QCOMPARE(reception->state().LastControl, LastControlKind::LFD);
        QVERIFY(reception->state().ReceivedLines.isEmpty());
    }

    void names_data()
    {
        QTest::addColumn<QString>("startCnc");
        QTest::addColumn<QString>("endCnc");
        QTest::addColumn<QString>("startPrg");
        QTest::addColumn<QString>("endPrg");
        QTest::addColumn<bool>("clearSpace");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("nc");
        QTest::addColumn<QString>("prg");

        QTest::newRow("NC name on the first line")
            << "%"
            << ""
            << "("
            << ")" << true << QByteArray("%4711\nO1 (WELLE 2)\n") << "4711"
            << "WELLE2";
        QTest::newRow("NC name keeps its blanks")
            << "%"
            << ""
            << "("
            << ")" << true << QByteArray("%47 11 (A B)\n") << "47 11 (A B)"
            << "AB";
        QTest::newRow("program name kept with blanks")
            << "%"
            << ""
            << "("
            << ")" << false << QByteArray("%\nO1 (WELLE 2)\n") << ""
            << "WELLE 2";
        QTest::newRow("later program name wins") << "%"
                                                 << "("
                                                 << "("
                                                 << ")" << true << QByteArray("%1 (A)\n(B)\n(C)\n") << "1"
                                                 << "B";
        QTest::newRow("StartCncName O: first line with O")
            << "O"
            << ""
            << "("
            << ")" << true << QByteArray("%\nN1\nO1234\nO5678 (X)\n") << "1234"
            << "X";
        QTest::newRow("empty StartPrgName finds no program name")
            << "%"
            << ""
            << ""
            << ")" << true << QByteArray("%\nO1 (WELLE)\n") << ""
            << "";
        QTest::newRow("empty EndPrgName takes the rest of the line")
            << "%"
            << ""
            << "("
            << "" << true << QByteArray("%\nO1 (WEL LE)\n") << ""
            << "WELLE)";
        QTest::newRow("empty StartCncName finds no names") << ""
                                                           << ""
                                                           << "("
                                                           << ")" << true << QByteArray("%1\n(WELLE)\n") << ""
                                                           << "";
    }

    void names()
    {
        QFETCH(QString, startCnc);
        QFETCH(QString, endCnc);
        QFETCH(QString, startPrg);
        QFETCH(QString, endPrg);
        QFETCH(bool, clearSpace);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, nc);
        QFETCH(QString, prg);
        profile.StartCncName = startCnc;
        profile.EndCncName = endCnc;
        profile.StartPrgName = startPrg;
        profile.EndPrgName = endPrg;
        profile.ClearSpace = clearSpace;
        FeedReception(*reception, bytes);
        QCOMPARE(reception->state().NcName, nc);
        QCOMPARE(reception->state().ProgramName, prg);
        QVERIFY(!reception->state().IsRequest);
    }

    void withoutNamesStoredUnderTheTimeStamp()
    {
        profile.StartCncName.clear();
        FeedReception(*reception, "%1\n(WELLE)\nM30\n");
        reception->receiveCountdownExpired();
        QCOMPARE(reception->state().ProgramName, QStringLiteral("% 14-12-2024_10-58-03"));
        QVERIFY(QFile::exists(profile.SourcePath + "/% 14-12-2024_10-58-03"));
    }

    void requests_data()
    {
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("endCnc");
        QTest::addColumn<QString>("requestName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isRequest");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arms");

        QTest::newRow("name in parentheses")
            << "%"
            << ""
            << "100" << QByteArray("%100\n(WELLE2)\nM30\n%\0\0", 21) << true << "WELLE2"
            << QStringList{"arm 364", "arm 91", "arm 91", "arm 91"};
        QTest::newRow("coded name") << "%"
                                    << ""
                                    << "100" << QByteArray("%100\nN05 X4711\nN10 Z2\nM30\n") << true
                                    << "4711.NC2" << QStringList{"arm 364", "arm 364", "arm 91"};
        QTest::newRow("later comment replaces")
            << "%"
            << ""
            << "100" << QByteArray("%100\n(A)\n(B)\n") << true << "B" << QStringList{};
        QTest::newRow("start characters one after the other")
            << "%"
            << ""
            << "100" << QByteArray("%100\nN05 X4711\nN50 X7\n") << true << "7"
            << QStringList{"arm 364", "arm 364"};
        QTest::newRow("NC name up to the end of the line is no request")
            << "%"
            << ""
            << "100" << QByteArray("%100 (WELLE2)\n") << false << "WELLE2" << QStringList{"arm 364"};
        QTest::newRow("NC name up to the parenthesis is a request")
            << "%"
            << "("
            << "100" << QByteArray("%100 (WELLE2)\n") << true << "WELLE2" << QStringList{"arm 364"};
        QTest::newRow("leading zero is no request")
            << "%"
            << ""
            << "100" << QByteArray("%0100\n") << false << "" << QStringList{};
        QTest::newRow("empty request name makes no request")
            << "%"
            << ""
            << "" << QByteArray("%\n(WELLE2)\n") << false << "WELLE2" << QStringList{"arm 364"};
        // With a start text of several characters the NC name is looked for after it.
        QTest::newRow("request after a start text of two")
            << "%%"
            << ""
            << "100" << QByteArray("%%100\n(WELLE2)\nM30\n") << true << "WELLE2"
            << QStringList{"arm 364", "arm 91"};
        QTest::newRow("program after a start text of two")
            << "%%"
            << ""
            << "100" << QByteArray("%%4711\n(WELLE2)\nM30\n") << false << "WELLE2"
            << QStringList{"arm 364", "arm 182"};
        QTest::newRow("end on the request line waits ExitDelay")
            << "%"
            << " "
            << "100" << QByteArray("%100 M30\n") << true << "" << QStringList{"arm 182"};
    }

    void requests()
    {
        QFETCH(QString, startText);
        QFETCH(QString, endCnc);
        QFETCH(QString, requestName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isRequest);
        QFETCH(QString, name);
        QFETCH(QStringList, arms);
        profile.StartChar = startText;
        profile.EndCncName = endCnc;
        profile.RequestName = requestName;
        FeedReception(*reception, bytes, startText);
        QCOMPARE(reception->state().IsRequest, isRequest);
        QCOMPARE(reception->state().ProgramName, name);
        QCOMPARE(host.LineArms(), arms);
    }

    void requestIsAnsweredAndNotStored()
    {
        FeedReception(*reception, "%100\nN05 X4711\nN10 Z2\nM30\n");
        host.Calls.clear();
        reception->receiveCountdownExpired();
        QCOMPARE(host.Calls, QStringList({"prepare 4711.NC2", "lock 1"}));
        QCOMPARE(QDir(profile.SourcePath).entryList(QDir::Files), QStringList());
        QCOMPARE(Logbook().last(), QStringLiteral("14.12.24 10:58:03 [R] 100  ...  4711.NC2"));
    }

    void requestWithoutPlainNameIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no name") << QByteArray("%100\nM30\n");
        QTest::newRow("parent folder") << QByteArray("%100\n(../x)\nM30\n");
        QTest::newRow("absolute path") << QByteArray("%100\n(/etc/passwd)\nM30\n");
        QTest::newRow("backslash") << QByteArray("%100\n(..\\x)\nM30\n");
        QTest::newRow("dots") << QByteArray("%100\n(..)\nM30\n");
    }

    void requestWithoutPlainNameIsRefused()
    {
        QFETCH(QByteArray, bytes);
        FeedReception(*reception, bytes);
        host.Calls.clear();
        reception->receiveCountdownExpired();
        QCOMPARE(host.Calls, QStringList({"lock 1"}));
        QCOMPARE(Logbook().last(), QStringLiteral("14.12.24 10:58:03 [R] Anfrage nicht gefunden"));
        QCOMPARE(host.Panels[0], QStringLiteral("R"));
        QCOMPARE(host.Panels[1], QStringLiteral("Anfrage"));
        QCOMPARE(host.Panels[2], QStringLiteral("Dateiname nicht gefunden"));
    }

    void overLongLineIsCompletedNotDropped()
    {
        const QByteArray longLine(Reception::MaxLineLength * 2 + 10, 'X');
        FeedReception(*reception, "%\n" + longLine + "\nM30\n");
        const QStringList lines = Lines();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.mid(1, 3).join(QString()), QString::fromLatin1(longLine));
        QCOMPARE(lines.at(1).size(), Reception::MaxLineLength);
        QCOMPARE(lines.at(4), QStringLiteral("M30"));
    }

    void sameNameReplacesTheEarlierFile()
    {
        FeedReception(*reception, "%\n(WELLE)\nN1\n");
        reception->receiveCountdownExpired();
        FeedReception(*reception, "%\n(WELLE)\nN2\n");
        reception->receiveCountdownExpired();
        QVERIFY(ReadFile(profile.SourcePath + "/WELLE").endsWith("(WELLE)\r\nN2\r\n"));
        QCOMPARE(QDir(profile.SourcePath).entryList(QDir::Files), QStringList({"WELLE"}));
        QCOMPARE(
            Logbook().filter("Gespeichert als"),
            QStringList({"14.12.24 10:58:03 [R] Gespeichert als " + profile.SourcePath + "/WELLE (3 Zeilen)",
                         "14.12.24 10:58:03 [R] Gespeichert als " + profile.SourcePath +
                             "/WELLE (3 Zeilen), vorige Datei ersetzt"}));
    }

    // A large program that comes back changed is compared with what it replaced beside the
    // reception: its logbook line follows when that is done, or when the reception ends.
    void largeReplacedProgramIsSummarizedBeside_data()
    {
        QTest::addColumn<bool>("endAtOnce");
        QTest::newRow("line written when done") << false;
        QTest::newRow("line written at the end") << true;
    }
    void largeReplacedProgramIsSummarizedBeside()
    {
        QFETCH(bool, endAtOnce);
        QByteArray program = "%\n(WELLE)\n";
        while (program.size() < Reception::BackgroundSummaryBytes + 1000)
            program += "N" + QByteArray::number(program.size()) + " G1 X1 Y2 Z3\n";
        FeedReception(*reception, program);
        reception->receiveCountdownExpired();
        const qsizetype changed = program.indexOf(" G1 X1", program.size() / 2);
        program[changed + 5] = '9';
        const qsizetype inserted = program.indexOf('\n', 5000) + 1;
        FeedReception(*reception, program.left(inserted) + "N1 G4\n" + program.mid(inserted));
        reception->receiveCountdownExpired();
        QVERIFY(!reception->state().Receiving);
        if (endAtOnce)
            reception.reset();
        const QList<ProgramVersions::Version> versions = ProgramVersions::list(profile.SourcePath + "/WELLE");
        QCOMPARE(versions.size(), 1);
        QTRY_COMPARE(Logbook().filter(" [R] ersetzt"),
                     QStringList{"14.12.24 10:58:03 [R] ersetzt WELLE: 1 Satz geändert, 1 neu, Vorversion " +
                                 versions.first().Path});
    }

    // A reception without any line end: every character is stored, and no logbook line
    // grows with the names it finds.
    void receptionWithoutLineEndsKeepsTheLogbookShort()
    {
        profile.StartPrgName.clear(); // the NC name is the whole first line
        const QByteArray text = QByteArray(150000, 'X') + "M30";
        FeedReception(*reception, "%" + text);
        reception->receiveCountdownExpired();
        const QStringList files = QDir(profile.SourcePath).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QByteArray stored = ReadFile(profile.SourcePath + "/" + files.first());
        stored = stored.mid(stored.indexOf('\n') + 1);
        QCOMPARE(stored.replace("\r\n", ""), "%" + text);
        for (const QString &line : Logbook())
            QVERIFY2(line.size() <= 17 + Reception::MaxLogbookText, qPrintable(line.left(100)));
    }

    void missingSourceFolderKeepsTheProgramInTheLogbookFolder()
    {
        QVERIFY(QDir(profile.SourcePath).removeRecursively());
        FeedReception(*reception, "%\n(WELLE)\nN1\n");
        reception->receiveCountdownExpired();
        QVERIFY(!reception->state().Receiving);
        QCOMPARE(host.Calls.last(), QStringLiteral("lock 1"));
        QCOMPARE(ReadFile(profile.LogPath + "/WELLE"), Cp1252::encode(Header) + "\r\n%\r\n(WELLE)\r\nN1\r\n");
        QCOMPARE(host.Errors.size(), 1);
        QVERIFY(host.Errors.first().contains(profile.SourcePath + "/WELLE"));
        QVERIFY(host.Errors.first().contains(profile.LogPath + "/WELLE"));
    }
};

QTEST_GUILESS_MAIN(TestReception)
#include "tst_Reception.moc"
