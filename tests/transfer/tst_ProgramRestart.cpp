#include "TestEnvironment.h"
#include "transfer/ProgramRestart.h"

#include <QtTest>

// Restarting a program at a block: finding the restart line by its block number or a text,
// and the header gathered from the lines before it, on programs as machine shops write them.
class TestProgramRestart : public QObject
{
    Q_OBJECT

private slots:
    void headerOfTheLinesBefore_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QStringList>("header");

        QTest::newRow("everything, in the machine's order")
            << QByteArray("%\r\nO0815\r\nN10 G90 G54 G17 G21\r\nN20 T5 M6\r\nN30 G94 F300\r\n"
                          "N40 S1200 M3\r\nN50 G0 X0 Y0 M8\r\nN60 G1 Z-2\r\nN70 X10\r\n")
            << "N70" << QStringList{"G21 G17 G90 G54", "T5 M6", "S1200 M3", "M8", "G94 F300"};
        QTest::newRow("tool change far before the point")
            << QByteArray("N10 T12\r\nN20 M06\r\nN30 G0 X0\r\nN40 X1\r\nN50 X2\r\nN60 X3\r\nN70 X4\r\n")
            << "70" << QStringList{"T12 M6"};
        QTest::newRow("several tools: the last one, and the one made ready after it")
            << QByteArray("N10 T1 M6\r\nN20 X0\r\nN30 M6 T2\r\nN40 T3\r\nN50 X1\r\nN60 X2\r\n") << "N60"
            << QStringList{"T2 M6", "T3"};
        QTest::newRow("G54 then G55")
            << QByteArray("N10 G54 X0\r\nN20 G55 X0\r\nN30 X1\r\n") << "N30" << QStringList{"G55"};
        QTest::newRow("extended work offset with its P word")
            << QByteArray("N10 G54.1 P12 G90\r\nN20 X1\r\n") << "N20" << QStringList{"G90 G54.1 P12"};
        QTest::newRow("M3 then M5: stopped")
            << QByteArray("N10 S800 M3\r\nN20 M5\r\nN30 X1\r\n") << "N30" << QStringList{"S800 M5"};
        QTest::newRow("M4 with a constant cutting speed")
            << QByteArray("N10 G96 S180 M4\r\nN20 X1\r\n") << "N20" << QStringList{"G96 S180 M4"};
        QTest::newRow("a lathe's speed limit is no speed")
            << QByteArray("N10 G97 S800 M3\r\nN20 G50 S3000\r\nN30 X1\r\n") << "N30"
            << QStringList{"G97 S800 M3"};
        QTest::newRow("incremental section ended")
            << QByteArray("N10 G91 X1\r\nN20 G90\r\nN30 X2\r\n") << "N30" << QStringList{"G90"};
        QTest::newRow("inside an incremental section")
            << QByteArray("N10 G90 X1\r\nN20 G91 X1\r\nN30 X2\r\n") << "N30" << QStringList{"G91"};
        QTest::newRow("coolant off after on")
            << QByteArray("N10 M8\r\nN20 M9\r\nN30 X1\r\n") << "N30" << QStringList{"M9"};
        QTest::newRow("words in comments do not count")
            << QByteArray("N10 G21 (G20 T9 M6 S99 M3)\r\nN20 T4 M6 ; T8 M6 M8\r\nN30 (MSG F50\r\n"
                          "N40 MSG(\"T7 M6\")\r\nN50 X1\r\n")
            << "N50" << QStringList{"G21", "T4 M6"};
        QTest::newRow("names and expressions are no words")
            << QByteArray("N10 S#1 M3\r\nN20 GOTO10\r\nN30 CYCLE81(5,0,2)\r\nN40 X1\r\n") << "N40"
            << QStringList{"M3"};
        QTest::newRow("restart at the first block: nothing to gather")
            << QByteArray("%\r\nN10 G0 X0\r\n") << "N10" << QStringList{};
        QTest::newRow("block number with zeros")
            << QByteArray("N0010 F100\r\nN0120 X1\r\n") << "N120" << QStringList{"F100"};
        QTest::newRow("restart by text, in any letter case")
            << QByteArray("N10 T1 M6\r\nN20 S500 M3\r\n(SCHLICHTEN)\r\nN30 T2 M6\r\n") << "schlichten"
            << QStringList{"T1 M6", "S500 M3"};
        QTest::newRow("Heidenhain plain language: no header")
            << QByteArray(
                   "0 BEGIN PGM 12 MM\r\n1 TOOL CALL 5 Z S1200\r\n2 L X+0 R0 FMAX M3\r\n3 L X+10 F300\r\n")
            << "3" << QStringList{};
    }
    void headerOfTheLinesBefore()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, point);
        QFETCH(QStringList, header);
        const ProgramRestart restart = findProgramRestart(program, point);
        QCOMPARE(restart.result, ProgramRestart::Result::Found);
        QCOMPARE(restart.header, header);
    }

    // Where the restart is and what the operator and the logbook are told.
    void restartPoint_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("text");

        QTest::newRow("block number")
            << "N30" << qint64(5) << "Neustart ab Satz N30 (Zeile 5), Kopf: T1 M6 | S500 M3";
        QTest::newRow("block number alone")
            << "30" << qint64(5) << "Neustart ab Satz N30 (Zeile 5), Kopf: T1 M6 | S500 M3";
        QTest::newRow("not the block number inside a line") << "N3" << qint64(0) << "Satz N3 nicht gefunden";
        QTest::newRow("text on a line without a block number")
            << "SCHLICHTEN" << qint64(4) << "Neustart ab Zeile 4 (\"SCHLICHTEN\"), Kopf: T1 M6 | S500 M3";
        QTest::newRow("text on a numbered line")
            << "Z-2" << qint64(6) << "Neustart ab Satz N40 (Zeile 6), Kopf: T1 M6 | S500 M3";
        QTest::newRow("no such block") << "N120" << qint64(0) << "Satz N120 nicht gefunden";
        QTest::newRow("no such text") << "T99" << qint64(0) << "Keine Zeile mit \"T99\" gefunden";
    }
    void restartPoint()
    {
        QFETCH(QString, point);
        QFETCH(qint64, line);
        QFETCH(QString, text);
        const QByteArray program(
            "%\r\nN10 T1 M6\r\nN20 S500 M3\r\n(SCHLICHTEN)\r\nN30 G0 X0 N3\r\nN40 T2 M6 Z-2\r\n");
        const ProgramRestart restart = findProgramRestart(program, point);
        QCOMPARE(restart.line, line);
        QCOMPARE(restart.result == ProgramRestart::Result::Found ? restart.logbookText() : restart.message(),
                 text);
    }

    void unreadableFileIsSaid()
    {
        TestEnvironment env;
        const ProgramRestart restart =
            findProgramRestartInFile(env.path(QStringLiteral("FEHLT.NC")), QStringLiteral("N10"));
        QCOMPARE(restart.result, ProgramRestart::Result::Unreadable);
        QVERIFY2(restart.message().startsWith(QStringLiteral("Die Datei kann nicht gelesen werden: ")),
                 qPrintable(restart.message()));
    }
};

QTEST_GUILESS_MAIN(TestProgramRestart)
#include "tst_ProgramRestart.moc"
