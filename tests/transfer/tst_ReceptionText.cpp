#include "transfer/ReceivedName.h"
#include "transfer/ReceptionText.h"

#include <QtTest>

class TestReceptionText : public QObject
{
    Q_OBJECT
private slots:
    void extractDelimited_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected"); // "<unchanged>" when nothing is found

        QTest::newRow("comment") << "O1234 (WELLE 2)"
                                 << "("
                                 << ")"
                                 << "WELLE 2";
        QTest::newRow("rest of line") << "%100"
                                      << "%"
                                      << ""
                                      << "100";
        QTest::newRow("up to end text") << "%100 (WELLE)"
                                        << "%"
                                        << "("
                                        << "100";
        QTest::newRow("address value") << "N05 X4711"
                                       << "N05 X"
                                       << ""
                                       << "4711";
        QTest::newRow("characters one after the other") << "N50 X7"
                                                        << "N05 X"
                                                        << ""
                                                        << "7";
        QTest::newRow("empty remainder") << "%"
                                         << "%"
                                         << ""
                                         << "<unchanged>";
        QTest::newRow("no end text") << "(WELLE"
                                     << "("
                                     << ")"
                                     << "<unchanged>";
        QTest::newRow("empty start characters") << "(WELLE)"
                                                << ""
                                                << ")"
                                                << "<unchanged>";
        QTest::newRow("last start character missing") << "N05 Y3"
                                                      << "N05 X"
                                                      << ""
                                                      << "<unchanged>";
        QTest::newRow("earlier start character skipped") << "X12"
                                                         << "N05 X"
                                                         << ""
                                                         << "12";
        QTest::newRow("end text right after start") << "()"
                                                    << "("
                                                    << ")"
                                                    << "<unchanged>";
        QTest::newRow("blanks only between") << "(  )"
                                             << "("
                                             << ")"
                                             << "";
        QTest::newRow("trims blanks and controls") << "( \tAB C\x01 )"
                                                   << "("
                                                   << ")"
                                                   << "AB C";
        QTest::newRow("multi-character end text") << "%12 -- X"
                                                  << "%"
                                                  << "--"
                                                  << "12";
        QTest::newRow("start character of a later occurrence") << "%1%2"
                                                               << "%%"
                                                               << ""
                                                               << "2";
    }

    void extractDelimited()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QString destination = QStringLiteral("<unchanged>");
        ::extractDelimited(destination, text, start, end);
        QCOMPARE(destination, expected);
    }

    void classify_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        const int end = int(ReceivedLineKind::ProgramEnd);
        const int data = int(ReceivedLineKind::Data);
        const int other = int(ReceivedLineKind::Other);
        QTest::newRow("M30") << "N100 M30" << end;
        QTest::newRow("M21 contains M2") << "N100 M21" << end;
        QTest::newRow("M17") << "M17" << end;
        QTest::newRow("end mark after other M words") << "M3 M8 M30" << end;
        QTest::newRow("cut-off marks at the line end") << "N10 M3" << data;
        QTest::newRow("cut-off M1") << "M1" << data;
        QTest::newRow("dollar") << "$" << end;
        QTest::newRow("question mark in a comment") << "(PROGRAMM?)" << end;
        QTest::newRow("lower-case m30 is no end") << "N10 m30" << data;
        QTest::newRow("lower-case only is neither") << "m30" << other;
        QTest::newRow("comment letters") << "(KOMMENTAR)" << data;
        QTest::newRow("last letter of the set") << "T" << data;
        QTest::newRow("digits only") << "1234" << other;
        QTest::newRow("start character") << "%" << other;
        QTest::newRow("empty") << "" << other;
    }

    void classify()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QCOMPARE(int(classifyReceivedLine(line)), kind);
    }

    void headerLine()
    {
        QCOMPARE(receptionHeaderLine(QDateTime(QDate(2024, 12, 14), QTime(10, 58, 3))),
                 QStringLiteral("{---------------  14.12.24 10:58:03  ---------------}"));
    }

    void plainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << "WELLE2" << true;
        QTest::newRow("with extension") << "4711.NC2" << true;
        QTest::newRow("hidden file") << ".x" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent folder") << "../x" << false;
        QTest::newRow("backslash") << "..\\x" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dots") << "..." << false;
    }

    void plainFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainFileName(name), plain);
    }

    void buildReceivedName_data()
    {
        QTest::addColumn<QString>("nc");
        QTest::addColumn<QString>("prg");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("fileTime");
        QTest::addColumn<QString>("expected");

        QTest::newRow("PRG") << ""
                             << "WELLE2"
                             << "PRG" << false << "WELLE2";
        QTest::newRow("PRG without program name") << "4711"
                                                  << ""
                                                  << "PRG" << false << "[14-12-2024_10-58-03]";
        QTest::newRow("CNC PRG") << "4711"
                                 << "WELLE2"
                                 << "CNC PRG" << false << "4711 WELLE2";
        QTest::newRow("PRG CNC without NC name") << ""
                                                 << "WELLE2"
                                                 << "PRG CNC" << false << "WELLE2 [14-12-2024_10-58-03]";
        QTest::newRow("forbidden characters") << "4711"
                                              << "D:12/5"
                                              << "PRG" << false << "D 12 5";
        QTest::newRow("no names") << ""
                                  << ""
                                  << "PRG" << false << "% 14-12-2024_10-58-03";
        QTest::newRow("time stamp") << "4711"
                                    << "WELLE2"
                                    << "PRG" << true << "%4711 14-12-2024_10-58-03";
        QTest::newRow("CNC") << "4711"
                             << "WELLE2"
                             << "CNC" << false << "4711";
        QTest::newRow("CNC without NC name") << ""
                                             << "WELLE2"
                                             << "CNC" << false << "[14-12-2024_10-58-03]";
        QTest::newRow("unknown scheme") << "4711"
                                        << "WELLE2"
                                        << "prg" << false << "%4711 14-12-2024_10-58-03";
        QTest::newRow("time stamp with backslash") << "..\\A"
                                                   << ""
                                                   << "PRG" << true << "%.. A 14-12-2024_10-58-03";
        QTest::newRow("all forbidden characters") << ""
                                                  << "a\"*/:<>?\\|b"
                                                  << "PRG" << false << "a         b";
        QTest::newRow("control character") << ""
                                           << "A\tB"
                                           << "PRG" << false << "A B";
        QTest::newRow("parent folder") << "4711"
                                       << ".."
                                       << "PRG" << false << "%4711 14-12-2024_10-58-03";
        QTest::newRow("dot") << ""
                             << "."
                             << "PRG" << false << "% 14-12-2024_10-58-03";
        QTest::newRow("slash only") << ""
                                    << "/"
                                    << "PRG" << false << "% 14-12-2024_10-58-03";
    }

    void buildReceivedName()
    {
        QFETCH(QString, nc);
        QFETCH(QString, prg);
        QFETCH(QString, scheme);
        QFETCH(bool, fileTime);
        QFETCH(QString, expected);
        const QDateTime moment(QDate(2024, 12, 14), QTime(10, 58, 3));
        QCOMPARE(::buildReceivedName(nc, prg, scheme, fileTime, moment), expected);
    }

    void overLongNameFallsBackToTheTimeStamp()
    {
        const QDateTime moment(QDate(2024, 12, 14), QTime(10, 58, 3));
        const QString longName(300, QLatin1Char('A'));
        const QString name = ::buildReceivedName(longName, QString(), QStringLiteral("CNC"), false, moment);
        QVERIFY(name.startsWith(QLatin1String("%AAA")));
        QVERIFY(name.endsWith(QLatin1String(" 14-12-2024_10-58-03")));
        QVERIFY(QFile::encodeName(name).size() <= 255);
    }
};

QTEST_GUILESS_MAIN(TestReceptionText)
#include "tst_ReceptionText.moc"
