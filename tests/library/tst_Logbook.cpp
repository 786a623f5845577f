/*
 * Checks that logbook lines go into a file created on first use, in code page 1252 with Cr Lf line
 * ends. It also checks that a logbook that cannot be written reports the problem once through the
 * problem observer. Its lines then wait in memory and are written in order once the file can be
 * written again.
 */
#include "TestEnvironment.h"
#include "library/Logbook.h"

#include <QtTest>

class TestLogbook : public QObject
{
    Q_OBJECT
private slots:
    void createsThenAppendsInCodePage1252()
    {
        TestEnvironment env;
        const QString file = env.path("FRAES1.txt");
        const QDateTime moment(QDate(2010, 2, 3), QTime(9, 5, 7));
        // The file does not exist yet, so the first append creates it and the second appends to
        // it.
        appendToLogbook(file, logbookLine(LogText::TransmitEnd, moment));
        // The reception end joins program and machine with blank, three dots and blank on each
        // side: "O1000" and "WELLE" give "O1000  ...  WELLE".
        appendToLogbook(file, logbookLine(LogText::receptionEnd("O1000", "WELLE"), moment));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The moment is written day first with a two-digit year, and the umlaut is a single byte,
        // not UTF-8.
        QCOMPARE(f.readAll(), QByteArray("03.02.10 09:05:07 [T] Ende der \xDC"
                                         "bertragung\r\n"
                                         "03.02.10 09:05:07 [R] O1000  ...  WELLE\r\n"));
    }

    // A logbook that cannot be written is told once; its lines wait in memory and are
    // written, in order, as soon as it can be written again.
    void unwritableLogbookKeepsItsLines_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing folder") << "missing folder";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("full disk") << "full";
    }

    void unwritableLogbookKeepsItsLines()
    {
        QFETCH(QString, fault);
        TestEnvironment env;
        QString file = env.path("gone/M.txt");
        if (fault == "folder") {
            file = env.path("M.txt");
            QDir().mkpath(file);
        } else if (fault == "full") {
            if (!QFile::exists("/dev/full"))
                QSKIP("no /dev/full here");
            file = "/dev/full";
        }
        QStringList problems;
        setLogbookProblemObserver([&](const QString &m) { problems << m; });
        // The observer is cleared on leaving, so no later append calls a lambda that captures this
        // function's local list.
        const auto reset = qScopeGuard([] { setLogbookProblemObserver({}); });
        for (int i = 1; i <= 3; ++i)
            appendToLogbook(file, QStringLiteral("Zeile %1").arg(i));
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith("Logbuch " + file + " kann nicht geschrieben werden: "),
                 qPrintable(problems.first()));
        QCOMPARE(pendingLogbookLines(file), 3);
        // A full device cannot be made writable, so that row ends here.
        if (fault == "full")
            return;

        if (fault == "folder")
            QVERIFY(QDir(file).removeRecursively());
        else
            QVERIFY(QDir().mkpath(env.path("gone")));
        // This append first writes the three waiting lines, then its own line.
        appendToLogbook(file, QStringLiteral("Zeile 4"));
        QCOMPARE(pendingLogbookLines(file), 0);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("Zeile 1\r\nZeile 2\r\nZeile 3\r\nZeile 4\r\n"));
        QCOMPARE(problems.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogbook)
#include "tst_Logbook.moc"
