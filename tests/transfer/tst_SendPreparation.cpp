#include "TestEnvironment.h"
#include "library/MachineProfile.h"
#include "transfer/SendLineStream.h"
#include "transfer/SendPreparation.h"
#include "transfer/SendTextRoutines.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The text routines and the preparation of a program file for sending, on the examples a
// machine operator meets: default settings, "O" numbers, numbers from the extension.
class TestSendPreparation : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    MachineProfile m_profile;

    void writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QFile file(folder + QDir::separator() + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init()
    {
        m_profile = MachineProfile();
        setProfileDefaults(m_profile, QStringLiteral("FRAES1"));
        computeDerivedValues(m_profile);
        for (const QString &folder : {m_profile.SourcePath, m_profile.GroupPath})
            for (const QString &file : QDir(folder).entryList(QDir::Files))
                QFile::remove(folder + QDir::separator() + file);
    }

    void delimitedText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("has");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("to the end of the line") << "%1234"
                                                << "*"
                                                << "%"
                                                << "" << true << "%*";
        QTest::newRow("blank before the end goes too") << "O0001 (ALT)"
                                                       << "5678"
                                                       << "O"
                                                       << "(" << true << "O5678(ALT)";
        QTest::newRow("parentheses") << "(ALT)"
                                     << "TEIL.NC"
                                     << "("
                                     << ")" << true << "(TEIL.NC)";
        QTest::newRow("no start character") << "N10 G0"
                                            << "25"
                                            << "%"
                                            << "" << false << "N10 G0";
        QTest::newRow("empty start never matches") << "%1234"
                                                   << "1"
                                                   << ""
                                                   << "" << false << "%1234";
        QTest::newRow("empty between delimiters") << "O1 ()"
                                                  << "X"
                                                  << "("
                                                  << ")" << true << "O1 (X)";
        QTest::newRow("end before start") << ")A("
                                          << "X"
                                          << "("
                                          << ")" << false << ")A(";
        QTest::newRow("end absent") << "(ALT"
                                    << "X"
                                    << "("
                                    << ")" << false << "(ALT";
        QTest::newRow("start characters in order") << "A1B2C3"
                                                   << "x"
                                                   << "BC"
                                                   << "" << true << "A1B2Cx";
        QTest::newRow("second start character before the first") << "C1B2"
                                                                 << "x"
                                                                 << "BC"
                                                                 << "" << false << "C1B2";
        QTest::newRow("first end character that occurs decides") << "%12;34)"
                                                                 << "x"
                                                                 << "%"
                                                                 << ");" << true << "%x)";
        QTest::newRow("end searched behind the start") << "(A)(B)"
                                                       << "x"
                                                       << "("
                                                       << ")" << true << "(x)(B)";
    }
    void delimitedText()
    {
        QFETCH(QString, line);
        QFETCH(QString, newText);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, has);
        QFETCH(QString, replaced);
        QCOMPARE(hasDelimitedText(line, start, end), has);
        QCOMPARE(replaceDelimitedText(line, newText, start, end), replaced);
    }

    void extensionNumberLine_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four digits") << "WELLE.P0815"
                                     << "%PM 0001"
                                     << "%PM 0815";
        QTest::newRow("short number is right-aligned") << "WELLE.P15"
                                                       << "%PM 0001"
                                                       << "%PM   15";
        QTest::newRow("no extension") << "WELLE"
                                      << "%PM 0001"
                                      << "%PM 0001";
        QTest::newRow("long number keeps its last four") << "WELLE.P123456"
                                                         << "%PM 0001"
                                                         << "%PM 3456";
        QTest::newRow("rest of the line is dropped") << "WELLE.P0815"
                                                     << "%PM 0001 (X)"
                                                     << "%PM 0815";
        QTest::newRow("one-letter extension") << "WELLE.P"
                                              << "%PM 0001"
                                              << "%PM     ";
    }
    void extensionNumberLine()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(::extensionNumberLine(fileName, line), expected);
    }

    void sendNumberText_data()
    {
        QTest::addColumn<QString>("sendName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << "%*"
                                 << "*";
        QTest::newRow("percent number") << "%25"
                                        << "25";
        QTest::newRow("O number") << "O4711"
                                  << "4711";
        QTest::newRow("blanks and controls trimmed") << " \t%25\r "
                                                     << "25";
        QTest::newRow("percent and O") << "%O12"
                                       << "12";
        QTest::newRow("question mark") << "?"
                                       << "?";
        QTest::newRow("percent question mark") << "%?"
                                               << "?";
        QTest::newRow("empty") << ""
                               << "";
    }
    void sendNumberText()
    {
        QFETCH(QString, sendName);
        QFETCH(QString, expected);
        QCOMPARE(::sendNumberText(sendName), expected);
    }

    void programEndWhenSent_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ends");
        QTest::newRow("N20 M30") << "N20 M30" << true;
        QTest::newRow("N90 M02") << "N90 M02" << true;
        QTest::newRow("M30 alone") << "M30" << false;
        QTest::newRow("M02 at the start") << "M02" << false;
        QTest::newRow("M2 not looked for") << "N90 M2" << false;
        QTest::newRow("M17 not looked for") << "N90 M17" << false;
        QTest::newRow("lower case") << "n90 m30" << false;
        QTest::newRow("M30 first, M02 later") << "M30 M02" << true;
        QTest::newRow("first M30 decides") << "M30 N1 M30" << false;
    }
    void programEndWhenSent()
    {
        QFETCH(QString, line);
        QFETCH(bool, ends);
        QCOMPARE(endsProgramWhenSent(line), ends);
    }

    void sentLineDescription_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("described");
        QTest::newRow("block number") << "N70 G1 X7"
                                      << "Zeile 7 (N70)";
        QTest::newRow("blanks before it") << "  N0070"
                                          << "Zeile 7 (N0070)";
        QTest::newRow("no block number") << "G1 X7"
                                         << "Zeile 7";
        QTest::newRow("N without digits") << "NOT"
                                          << "Zeile 7";
        QTest::newRow("empty line") << ""
                                    << "Zeile 7";
    }
    void sentLineDescription()
    {
        QFETCH(QString, line);
        QFETCH(QString, described);
        QCOMPARE(::sentLineDescription(7, line), described);
    }

    void followOnStart()
    {
        QVERIFY(isFollowOnStart(true, QStringLiteral("%2")));
        QVERIFY(isFollowOnStart(true, QStringLiteral("%PM")));
        QVERIFY(!isFollowOnStart(true, QStringLiteral("%")));
        QVERIFY(!isFollowOnStart(false, QStringLiteral("%2")));
        QVERIFY(!isFollowOnStart(true, QStringLiteral("N10 %2")));
    }

    void splitSendLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Cr Lf") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
        QTest::newRow("Cr") << QByteArray("A\rB") << QStringList{"A", "B"};
        QTest::newRow("Lf") << QByteArray("A\nB\n") << QStringList{"A", "B"};
        QTest::newRow("Lf Cr ends a line and an empty one")
            << QByteArray("A\n\rB") << QStringList{"A", "", "B"};
        QTest::newRow("one empty last line stays") << QByteArray("A\r\n\r\n") << QStringList{"A", ""};
        QTest::newRow("NUL ends the text") << QByteArray("A\r\nB\0C\r\nD", 10) << QStringList{"A", "B"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("line break only") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("code page 1252") << QByteArray("(\xc4\x80)") << QStringList{QStringLiteral("(Ä€)")};
    }
    void splitSendLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(::splitSendLines(bytes), lines);
    }

    // Whole preparations of small files. Settings differ from the defaults only where a
    // row says so.
    void prepareSendQueue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("settings"); // "Setting=value" pairs
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("sendIndex");

        const QByteArray example("%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        QTest::newRow("worked example") << "TEIL.NC" << example << QStringList{}
                                        << QStringList{"%*", "O0815 (*)", "N10 G0 X0 Y0", "N20 M30"} << 0;
        QTest::newRow("name line inserted")
            << "TEIL.NC" << QByteArray("%\r\nO0815\r\nN20 M30\r\n%\r\n") << QStringList{}
            << QStringList{"%*", "(TEIL.NC)", "O0815", "N20 M30"} << 0;
        QTest::newRow("AddName off") << "TEIL.NC" << QByteArray("%\r\nO0815\r\nN20 M30\r\n")
                                     << QStringList{"AddName=0"} << QStringList{"%*", "O0815", "N20 M30"}
                                     << 0;
        QTest::newRow("lines before the start line are skipped")
            << "TEIL.NC" << QByteArray("(KOMMENTAR)\r\n(NOCH EINER)\r\n%\r\nN10 M30\r\n") << QStringList{}
            << QStringList{"(KOMMENTAR)", "(NOCH EINER)", "%*", "(TEIL.NC)", "N10 M30"} << 2;

        const QStringList oSettings{"StartCncName=O", "SendName=O5678", "EndCncName=("};
        QTest::newRow("O number and name into the start line")
            << "TEIL.NC" << QByteArray("%\r\nO0001 (ALT)\r\nN10 M30\r\n%\r\n") << oSettings
            << QStringList{"%", "O5678(TEIL.NC)", "N10 M30"} << 0;
        QTest::newRow("O start line rebuilt as a whole")
            << "TEIL.NC" << QByteArray("%\r\nO0001\r\nN10 M30\r\n") << oSettings
            << QStringList{"%", "O5678(TEIL.NC)", "N10 M30"} << 0;
        QTest::newRow("O start line is the first line")
            << "TEIL.NC" << QByteArray("O0001 (ALT)\r\nN10 M30\r\n") << oSettings
            << QStringList{"O5678(TEIL.NC)", "N10 M30"} << 0;
        QTest::newRow("O names differ in delimiters")
            << "TEIL.NC" << QByteArray("%\r\nO0001\r\nN10 M30\r\n")
            << QStringList{"StartCncName=O", "SendName=O5678", "EndCncName=:", "StartPrgName=(",
                           "EndPrgName=)"}
            << QStringList{"%", "O5678:(TEIL.NC)", "N10 M30"} << 0;

        QTest::newRow("AddName on the last line adds nothing")
            << "TEIL.NC" << QByteArray("N5 G0\r\n%\r\n") << QStringList{"EndCharStr="}
            << QStringList{"N5 G0", "%*"} << 1;
        QTest::newRow("number from the extension")
            << "WELLE.P0815" << QByteArray("%PM 0001\r\nN10 M30\r\n")
            << QStringList{"SendName=?", "AddName=0"} << QStringList{"%PM 0815", "N10 M30"} << 0;
        QTest::newRow("number from the extension, then percent")
            << "WELLE.P0815" << QByteArray("%PM 0001\r\nN10 M30\r\n")
            << QStringList{"SendName=%?", "AddName=0"} << QStringList{"%?", "N10 M30"} << 0;

        QTest::newRow("closing percent percent dropped")
            << "TEIL.NC" << QByteArray("%\r\nN10 M30\r\n%%\r\n") << QStringList{"AddName=0"}
            << QStringList{"%*", "N10 M30"} << 0;
        QTest::newRow("empty last line stays")
            << "TEIL.NC" << QByteArray("%\r\nN10 M30\r\n\r\n") << QStringList{"AddName=0"}
            << QStringList{"%*", "N10 M30", ""} << 0;
        QTest::newRow("no end character keeps the last line")
            << "TEIL.NC" << QByteArray("%\r\nN10 M30\r\n%\r\n") << QStringList{"AddName=0", "EndCharStr="}
            << QStringList{"%*", "N10 M30", "%"} << 0;
        QTest::newRow("marker line replaced once")
            << "TEIL.NC" << QByteArray("%\r\nN5 (&%)\r\nN6 (&%)\r\nN10 M30\r\n") << QStringList{"AddName=0"}
            << QStringList{"%*", "(%*/00000000\"TEIL)", "N6 (&%)", "N10 M30"} << 0;
    }
    void prepareSendQueue()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, expected);
        QFETCH(int, sendIndex);
        for (const QString &setting : settings) {
            const QString key = setting.section(QLatin1Char('='), 0, 0);
            const QString value = setting.section(QLatin1Char('='), 1);
            if (key == QLatin1String("AddName"))
                m_profile.AddName = value == QLatin1String("1");
            else if (key == QLatin1String("StartCncName"))
                m_profile.StartCncName = value;
            else if (key == QLatin1String("EndCncName"))
                m_profile.EndCncName = value;
            else if (key == QLatin1String("SendName"))
                m_profile.SendName = value;
            else if (key == QLatin1String("StartPrgName"))
                m_profile.StartPrgName = value;
            else if (key == QLatin1String("EndPrgName"))
                m_profile.EndPrgName = value;
            else if (key == QLatin1String("EndCharStr"))
                m_profile.EndCharStr = value;
            else
                QFAIL(qPrintable(QStringLiteral("unknown setting ") + key));
        }
        computeDerivedValues(m_profile);
        writeFile(m_profile.SourcePath, name, file);

        const PreparedQueue prepared = ::prepareSendQueue(m_profile, name);
        QCOMPARE(prepared.result, PreparedQueue::Result::Ready);
        QCOMPARE(prepared.path, m_profile.SourcePath + QDir::separator() + name);
        QCOMPARE(prepared.lines, expected);
        QCOMPARE(prepared.sendIndex, sendIndex);
        QCOMPARE(prepared.sendLast, expected.size() - 1);

        // Read while sent, the file gives the same lines from the first one to send on, and
        // the same progress positions.
        SendLineStream stream;
        QCOMPARE(stream.open(m_profile, name), SendLineStream::Result::Ready);
        QStringList streamed;
        QList<qint64> indexes;
        for (QString line; stream.next(line);) {
            streamed.append(line);
            indexes.append(stream.progressIndex());
            QCOMPARE(stream.progressLast(), qint64(prepared.sendLast));
        }
        QCOMPARE(streamed, expected.mid(sendIndex));
        QCOMPARE(indexes.value(0), qint64(sendIndex));
        QCOMPARE(indexes.last(), qint64(prepared.sendLast));
        QVERIFY(!stream.readFailed());
    }

    void prepareFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file"); // written into the source folder as TEIL.NC
        QTest::addColumn<QString>("startCncName");
        QTest::addColumn<int>("result");
        QTest::newRow("missing file")
            << "FEHLT.NC" << QByteArray("%\r\n") << "%" << int(PreparedQueue::Result::FileNotFound);
        QTest::newRow("empty file") << "TEIL.NC" << QByteArray() << "%"
                                    << int(PreparedQueue::Result::NoStartLine);
        QTest::newRow("no start line") << "TEIL.NC" << QByteArray("N10 G0\r\nN20 M30\r\n") << "%"
                                       << int(PreparedQueue::Result::NoStartLine);
        QTest::newRow("only the closing end line")
            << "TEIL.NC" << QByteArray("%\r\n") << "%" << int(PreparedQueue::Result::NoStartLine);
        QTest::newRow("empty StartCncName")
            << "TEIL.NC" << QByteArray("%\r\nN10\r\n") << "" << int(PreparedQueue::Result::NoStartLine);
        QTest::newRow("name with a folder") << "../Quelle/TEIL.NC" << QByteArray("%\r\nN10\r\n") << "%"
                                            << int(PreparedQueue::Result::FileNotFound);
        QTest::newRow("folder as name")
            << ".." << QByteArray("%\r\nN10\r\n") << "%" << int(PreparedQueue::Result::FileNotFound);
        QTest::newRow("empty name") << "" << QByteArray("%\r\nN10\r\n") << "%"
                                    << int(PreparedQueue::Result::FileNotFound);
    }
    void prepareFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QString, startCncName);
        QFETCH(int, result);
        m_profile.StartCncName = startCncName;
        writeFile(m_profile.SourcePath, QStringLiteral("TEIL.NC"), file);
        QCOMPARE(int(::prepareSendQueue(m_profile, name).result), result);
        SendLineStream stream;
        QCOMPARE(int(stream.open(m_profile, name)), result);
    }

    void sourceFolderBeforeGroupFolder()
    {
        writeFile(m_profile.GroupPath, QStringLiteral("G.NC"), "%\r\nN1 (GRUPPE)\r\n");
        PreparedQueue prepared = ::prepareSendQueue(m_profile, QStringLiteral("G.NC"));
        QCOMPARE(prepared.path, m_profile.GroupPath + QDir::separator() + QStringLiteral("G.NC"));

        writeFile(m_profile.SourcePath, QStringLiteral("G.NC"), "%\r\nN1 (QUELLE)\r\n");
        prepared = ::prepareSendQueue(m_profile, QStringLiteral("G.NC"));
        QCOMPARE(prepared.path, m_profile.SourcePath + QDir::separator() + QStringLiteral("G.NC"));
        QCOMPARE(prepared.lines.value(1), QStringLiteral("N1 (*)"));
    }

    // A name that matches no file exactly finds one that differs in letter case only: an
    // exact name in either folder first, then the source folder, of several variants the
    // first in sort order.
    void nameMatchIgnoringCase_data()
    {
        QTest::addColumn<QStringList>("sourceFiles");
        QTest::addColumn<QStringList>("groupFiles");
        QTest::addColumn<QString>("found"); // "Q/" or "G/" + file name, or empty

        QTest::newRow("exact") << QStringList{"WELLE2", "welle2"} << QStringList{} << "Q/welle2";
        QTest::newRow("case differs") << QStringList{"WELLE2"} << QStringList{} << "Q/WELLE2";
        QTest::newRow("exact in the group folder first")
            << QStringList{"WELLE2"} << QStringList{"welle2"} << "G/welle2";
        QTest::newRow("case differs, group folder") << QStringList{} << QStringList{"Welle2"} << "G/Welle2";
        QTest::newRow("source folder before group folder")
            << QStringList{"Welle2"} << QStringList{"WELLE2"} << "Q/Welle2";
        QTest::newRow("several variants: first in sort order")
            << QStringList{"wELLE2", "Welle2", "WELLE2"} << QStringList{} << "Q/WELLE2";
        QTest::newRow("other name") << QStringList{"WELLE22", "WELLE"} << QStringList{} << "";
    }
    void nameMatchIgnoringCase()
    {
        QFETCH(QStringList, sourceFiles);
        QFETCH(QStringList, groupFiles);
        QFETCH(QString, found);
        for (const QString &name : sourceFiles)
            writeFile(m_profile.SourcePath, name, "%\r\nN1\r\n");
        for (const QString &name : groupFiles)
            writeFile(m_profile.GroupPath, name, "%\r\nN1\r\n");
        QString expected;
        if (!found.isEmpty())
            expected = (found.startsWith(u'Q') ? m_profile.SourcePath : m_profile.GroupPath) +
                       QDir::separator() + found.mid(2);
        QCOMPARE(locateSendFile(m_profile, QStringLiteral("welle2")), expected);
    }
};

QTEST_GUILESS_MAIN(TestSendPreparation)
#include "tst_SendPreparation.moc"
