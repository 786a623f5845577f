#include "TestEnvironment.h"
#include "TestFiles.h"
#include "versions/SentProgramRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

void SetModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestSentProgramRecord : public QObject
{
    Q_OBJECT
private slots:
    // What a program is since it was sent, and how often a look at it reads the file: only a
    // changed time of change with an unchanged size needs the bytes, and only once.
    void stateSinceSent_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("hashes");
        using S = SentProgramRecord::State;
        QTest::newRow("as sent") << "" << int(S::Unchanged) << 0;
        QTest::newRow("saved again, same bytes") << "touch" << int(S::Unchanged) << 1;
        QTest::newRow("same size, other bytes") << "edit" << int(S::Changed) << 1;
        QTest::newRow("longer") << "append" << int(S::Changed) << 0;
        QTest::newRow("removed") << "remove" << int(S::Missing) << 0;
    }
    void stateSinceSent()
    {
        QFETCH(QString, change);
        QFETCH(int, state);
        QFETCH(int, hashes);
        TestEnvironment env;
        const QString record = env.path("FRAES1 gesendet.txt");
        const QString program = env.path("WELLE.nc");
        WriteFile(program, "%\r\nN10 G1 X5\r\nM30\r\n");
        const QDateTime sentTime = QFileInfo(program).lastModified();
        QVERIFY(SentProgramRecord(record).noteSent(program, QDateTime::currentDateTime()));
        if (change == "touch" || change == "edit") {
            if (change == "edit")
                WriteFile(program, "%\r\nN10 G1 X6\r\nM30\r\n");
            SetModified(program, sentTime.addSecs(10));
        } else if (change == "append") {
            WriteFile(program, "%\r\nN10 G1 X5\r\nN20 G1 X6\r\nM30\r\n");
        } else if (change == "remove") {
            QVERIFY(QFile::remove(program));
        }
        SentProgramRecord looks(record); // as a view reads it, without the hash of the send
        QCOMPARE(int(looks.stateOf(program)), state);
        QCOMPARE(int(looks.stateOf(program)), state);
        QCOMPARE(looks.hashCount(), hashes);
        QCOMPARE(int(looks.stateOf(env.path("ANDERS.nc"))), int(SentProgramRecord::State::NotSent));
    }

    // The record is a file: a second writer's entries stay, a reader sees them after
    // reload(), and the program sent last is the newest entry.
    void recordIsSharedThroughItsFile()
    {
        TestEnvironment env;
        const QString record = env.path("log/FRAES1 gesendet.txt");
        WriteFile(env.path("A.nc"), "A\r\n");
        WriteFile(env.path("B.nc"), "B\r\n");
        const QDateTime first(QDate(2026, 12, 17), QTime(9, 0));
        SentProgramRecord window(record);
        QVERIFY(window.noteSent(env.path("A.nc"), first));
        SentProgramRecord service(record);
        QVERIFY(service.noteSent(env.path("B.nc"), first.addSecs(60)));
        window.reload();
        QCOMPARE(window.lastSent()->Path, env.path("B.nc"));
        QCOMPARE(window.entry(env.path("A.nc"))->Sent, first);
        QVERIFY(window.noteSent(env.path("A.nc"), first.addSecs(120)));
        QCOMPARE(SentProgramRecord(record).lastSent()->Path, env.path("A.nc"));
        QVERIFY(SentProgramRecord(record).entry(env.path("B.nc")));
        QVERIFY(!SentProgramRecord(record).noteSent(env.path("fehlt.nc"), first));
    }
};

QTEST_GUILESS_MAIN(TestSentProgramRecord)
#include "tst_SentProgramRecord.moc"
