#include "library/Logbook.h"
#include "library/LogbookFollower.h"

#include "TestFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The logbook as the program's viewer reads it: the whole file, then each appended piece,
// decoded from code page 1252 with its Cr Lf line ends; a file replaced or shortened is read
// again from the start.
class TestLogbookFollower : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    static void append(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Everything the follower has shown: the last reset text plus what was appended since.
    static QString shown(const QSignalSpy &resets, const QSignalSpy &appends, int appendsBefore)
    {
        QString text = resets.isEmpty() ? QString() : resets.last().at(0).toString();
        for (int i = appendsBefore; i < appends.size(); ++i)
            text += appends.at(i).at(0).toString();
        return text;
    }

private slots:
    void followsAppendedLines()
    {
        const QString path = dir.filePath("FRAES1.txt");
        WriteFile(path, "16.12.26 08:00:01 [R] Empfang freigeben\r\n");
        LogbookFollower follower;
        QSignalSpy resets(&follower, &LogbookFollower::textReset);
        QSignalSpy appends(&follower, &LogbookFollower::textAppended);
        follower.follow(path);
        QCOMPARE(shown(resets, appends, 0), QStringLiteral("16.12.26 08:00:01 [R] Empfang freigeben\n"));

        follower.poll(); // nothing new: nothing said
        const int before = appends.size();
        QCOMPARE(before, 1);

        appendToLogbook(path, QStringLiteral("16.12.26 08:01:00 [T] Ende der Übertragung"));
        follower.poll();
        QCOMPARE(appends.size(), before + 1);
        QCOMPARE(appends.last().at(0).toString(),
                 QStringLiteral("16.12.26 08:01:00 [T] Ende der Übertragung\n"));

        // A line written in two pieces, split between its Cr and its Lf.
        append(path, "N10 \xe4\r");
        follower.poll();
        append(path, "\nN20\r\n");
        follower.poll();
        QCOMPARE(shown(resets, appends, before + 1), QStringLiteral("N10 ä\nN20\n"));
    }

    void replacedOrMissingFileStartsOver()
    {
        const QString path = dir.filePath("BOHR.txt");
        LogbookFollower follower;
        QSignalSpy resets(&follower, &LogbookFollower::textReset);
        QSignalSpy appends(&follower, &LogbookFollower::textAppended);
        follower.follow(path); // no logbook yet
        QCOMPARE(shown(resets, appends, 0), QString());

        WriteFile(path, "erste Zeile\r\nzweite Zeile\r\n");
        follower.poll();
        QCOMPARE(shown(resets, appends, 0), QStringLiteral("erste Zeile\nzweite Zeile\n"));

        WriteFile(path, "neu\r\n"); // shorter: a new logbook
        follower.poll();
        QCOMPARE(resets.last().at(0).toString(), QStringLiteral("neu\n"));

        QVERIFY(QFile::remove(path));
        follower.poll();
        QCOMPARE(resets.last().at(0).toString(), QString());
    }

    // While following, new lines arrive without anyone polling.
    void pollsByItself()
    {
        const QString path = dir.filePath("DREH.txt");
        WriteFile(path, "");
        LogbookFollower follower;
        follower.setInterval(20);
        QSignalSpy appends(&follower, &LogbookFollower::textAppended);
        follower.follow(path);
        append(path, "Zeile\r\n");
        QTRY_COMPARE(appends.size(), 1);
        follower.stop();
        append(path, "noch eine\r\n");
        QTest::qWait(100);
        QCOMPARE(appends.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogbookFollower)
#include "tst_LogbookFollower.moc"
