#include "TestEnvironment.h"
#include "library/MachineProfile.h"
#include "transfer/SendLineStream.h"
#include "transfer/SendPreparation.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// A program read from its file while it is sent: long files read a window at a time give the
// lines of the prepared queue, and a send from a chosen line keeps the program's head. The
// short programs of the preparation's own table are compared in tst_SendPreparation.
class TestSendLineStream : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    MachineProfile m_profile;

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_profile.SourcePath + QDir::separator() + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QStringList streamed(const QString &name, qint64 fromLine = 1, QList<qint64> *numbers = nullptr)
    {
        SendLineStream stream;
        if (stream.open(m_profile, name, fromLine) != SendLineStream::Result::Ready)
            return {QStringLiteral("<not ready>")};
        QStringList lines;
        for (QString line; stream.next(line);) {
            lines.append(line);
            if (numbers)
                numbers->append(stream.lineNumber());
        }
        return lines;
    }

private slots:
    void init()
    {
        m_profile = MachineProfile();
        setProfileDefaults(m_profile, QStringLiteral("FRAES1"));
        computeDerivedValues(m_profile);
        QDir(m_profile.SourcePath).removeRecursively();
        QDir().mkpath(m_profile.SourcePath);
    }

    // Files longer than the read window, with line breaks of every kind falling on the
    // window's edges (a Cr Lf split between two reads), a head that needs the name line and
    // a marker line far down, a closing end line and a NUL that ends the text: the same lines
    // as the prepared queue; the progress goes by bytes up to the end of the last line.
    void longFileAsPrepared_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("Cr Lf") << QByteArray("N10 G1 X12.5 Y-3.25 F200\r\n") << QByteArray("%\r\n");
        QTest::newRow("Cr, odd length") << QByteArray("N10 G1 X1.5\r") << QByteArray("%");
        QTest::newRow("Lf and empty lines") << QByteArray("N10 G1 X7\n\n") << QByteArray("N99 M30\n");
        QTest::newRow("marker far down, NUL ends the text")
            << QByteArray("N10 G0 Z5\r\n") << QByteArray("N11 (&%)\r\nN12 (&%)\r\n%\r\n\0N13\r\n", 27);
    }
    void longFileAsPrepared()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, tail);
        QByteArray program("(KOPF)\r\n%\r\nO0815\r\n");
        while (program.size() < 3 * SendLineStream::WholeFileBytes)
            program += block;
        program += tail;
        writeFile(QStringLiteral("LANG.NC"), program);

        const PreparedQueue prepared = prepareSendQueue(m_profile, QStringLiteral("LANG.NC"));
        QCOMPARE(prepared.result, PreparedQueue::Result::Ready);
        SendLineStream stream;
        QCOMPARE(stream.open(m_profile, QStringLiteral("LANG.NC")), SendLineStream::Result::Ready);
        QCOMPARE(stream.progressLast(), qint64(program.size()));
        qint64 index = prepared.sendIndex;
        qint64 lastProgress = 0;
        for (QString line; stream.next(line); ++index) {
            QVERIFY(index <= prepared.sendLast);
            if (line != prepared.lines.at(index))
                QFAIL(qPrintable(QStringLiteral("line %1: %2 instead of %3")
                                     .arg(index)
                                     .arg(line, prepared.lines.at(index))));
            QVERIFY(stream.progressIndex() >= lastProgress);
            lastProgress = stream.progressIndex();
        }
        QCOMPARE(index, qint64(prepared.sendLast) + 1);
        QVERIFY(!stream.readFailed());
        QVERIFY(lastProgress <= program.size());
        QVERIFY(lastProgress > program.size() - tail.size() - block.size());
    }

    // "Senden ab Zeile": the head as for the whole program, then the file's lines from the
    // chosen one on; lines are counted in the file from 1.
    void sendFromLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("settings"); // "StartCncName=O" etc.
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<qint64>>("numbers");

        const QByteArray program(
            "(ZEICHNUNG 12)\r\n%\r\nO0815 (WELLE)\r\nN10 G0\r\nN20 G1\r\nN30 G1\r\nN40 M30\r\n%\r\n");
        QTest::newRow("from the first line: the whole program")
            << program << QStringList{} << 1
            << QStringList{"%*", "O0815 (*)", "N10 G0", "N20 G1", "N30 G1", "N40 M30"}
            << QList<qint64>{2, 3, 4, 5, 6, 7};
        QTest::newRow("from a block: the head, then that block on")
            << program << QStringList{} << 6 << QStringList{"%*", "O0815 (*)", "N30 G1", "N40 M30"}
            << QList<qint64>{2, 3, 6, 7};
        QTest::newRow("from inside the head: the whole program")
            << program << QStringList{} << 3
            << QStringList{"%*", "O0815 (*)", "N10 G0", "N20 G1", "N30 G1", "N40 M30"}
            << QList<qint64>{2, 3, 4, 5, 6, 7};
        QTest::newRow("from the closing end line: the head alone")
            << program << QStringList{} << 8 << QStringList{"%*", "O0815 (*)"} << QList<qint64>{2, 3};
        QTest::newRow("inserted name line belongs to the head")
            << QByteArray("%\r\nO0815\r\nN10 G0\r\nN20 M30\r\n") << QStringList{} << 4
            << QStringList{"%*", "(TEIL.NC)", "N20 M30"} << QList<qint64>{1, 0, 4};
        QTest::newRow("O number: the start character line and the start line")
            << program << QStringList{"StartCncName=O", "SendName=O5678", "EndCncName=("} << 7
            << QStringList{"%", "O5678(TEIL.NC)", "N40 M30"} << QList<qint64>{2, 3, 7};
        QTest::newRow("marker line passed over still counts as the first")
            << QByteArray("%\r\nN1 (&%)\r\nN2 G0\r\nN3 (&%)\r\n") << QStringList{"AddName=0"} << 3
            << QStringList{"%*", "N2 G0", "N3 (&%)"} << QList<qint64>{1, 3, 4};
    }
    void sendFromLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, settings);
        QFETCH(int, fromLine);
        QFETCH(QStringList, expected);
        QFETCH(QList<qint64>, numbers);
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
            else
                QFAIL(qPrintable(QStringLiteral("unknown setting ") + key));
        }
        computeDerivedValues(m_profile);
        writeFile(QStringLiteral("TEIL.NC"), file);
        QList<qint64> taken;
        QCOMPARE(streamed(QStringLiteral("TEIL.NC"), fromLine, &taken), expected);
        QCOMPARE(taken, numbers);
    }

    // A restart's header goes out between the head and the chosen line, as lines of no file
    // line; the progress stays where the head left it.
    void restartHeaderFollowsTheHead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::newRow("name in the line after the start line")
            << QByteArray("%\r\nO0815 (WELLE)\r\nN10 G0\r\nN20 G1\r\nN30 M30\r\n") << 5
            << QStringList{"%*", "O0815 (*)", "G90", "T5 M6", "N30 M30"} << QList<qint64>{1, 2, 0, 0, 5};
        QTest::newRow("inserted name line")
            << QByteArray("%\r\nO0815\r\nN10 G0\r\nN20 M30\r\n") << 4
            << QStringList{"%*", "(TEIL.NC)", "G90", "T5 M6", "N20 M30"} << QList<qint64>{1, 0, 0, 0, 4};
    }
    void restartHeaderFollowsTheHead()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, fromLine);
        QFETCH(QStringList, expected);
        QFETCH(QList<qint64>, numbers);
        writeFile(QStringLiteral("TEIL.NC"), file);
        SendLineStream stream;
        QCOMPARE(stream.open(m_profile, QStringLiteral("TEIL.NC"), fromLine, SendFileScope::FollowLinks,
                             {QStringLiteral("G90"), QStringLiteral("T5 M6")}),
                 SendLineStream::Result::Ready);
        QStringList lines;
        QList<qint64> taken, progress;
        for (QString line; stream.next(line);) {
            lines.append(line);
            taken.append(stream.lineNumber());
            progress.append(stream.progressIndex());
        }
        QCOMPARE(lines, expected);
        QCOMPARE(taken, numbers);
        QCOMPARE(progress.at(2), progress.at(1));
        QCOMPARE(progress.at(3), progress.at(1));
        QCOMPARE(progress.last(), stream.progressLast());
    }
};

QTEST_GUILESS_MAIN(TestSendLineStream)
#include "tst_SendLineStream.moc"
