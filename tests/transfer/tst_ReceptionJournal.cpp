// The journal of a running reception and the rescue of journals left behind: the lines of a
// reception are on the disk within half a second, the journal goes once the program is
// stored, and a journal found at start becomes an incomplete program of its machine.

#include "ReceptionFeeder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/ApplicationError.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "transfer/JournalFlushRound.h"
#include "transfer/ReceivedLineList.h"
#include "transfer/Reception.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/ReceptionRescue.h"

#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

const QDateTime Moment(QDate(2024, 12, 14), QTime(10, 58, 3));
const QByteArray Header = "{---------------  14.12.24 10:58:03  ---------------}\r\n";

} // namespace

class TestReceptionJournal : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    MachineProfile profile;
    RecordingReceptionHost host;
    std::unique_ptr<ReceptionJournal> journal;
    std::unique_ptr<Reception> reception;

    QString folder() const { return env->path("journal"); }
    QString journalFile(const QString &name = QStringLiteral("FRAES1.empfang")) const
    {
        return folder() + QLatin1Char('/') + name;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        profile = MachineProfile();
        setProfileDefaults(profile, QStringLiteral("FRAES1"));
        computeDerivedValues(profile);
        writeOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName));
        host = RecordingReceptionHost();
        journal = std::make_unique<ReceptionJournal>();
        journal->setFolder(folder());
        reception = std::make_unique<Reception>(profile, host);
        reception->setClock([] { return Moment; });
        reception->setJournal(journal.get());
        setApplicationErrorHandler([](const QString &) {});
    }

    void cleanup()
    {
        setApplicationErrorHandler({});
        journal.reset(); // before the lines it reads
        reception.reset();
        env.reset();
    }

    void journalFollowsTheReceptionAndGoesWhenStored()
    {
        FeedReception(*reception, "%\r\n(WELLE)\r\n");
        QVERIFY(host.MachineChoiceLocked);
        QCOMPARE(ReadFile(journalFile()), Header); // there from the start
        FeedReception(*reception, "N10 G0 X0\r\nN20");
        QTRY_COMPARE_WITH_TIMEOUT(ReadFile(journalFile()), Header + "%\r\n(WELLE)\r\nN10 G0 X0\r\n",
                                  ReceptionJournal::FlushIntervalMs * 3);
        FeedReception(*reception, "\r\nM30\r\n");
        reception->receiveCountdownExpired();
        QVERIFY(QFile::exists(profile.SourcePath + "/WELLE"));
        QVERIFY(!QFile::exists(journalFile()));
        QVERIFY(!host.MachineChoiceLocked);
    }

    // A reception still running (here, or in the service beside the window) is no leftover:
    // another start of the program must not store it as cut off while its lines still come.
    void runningReceptionIsNoLeftover()
    {
        FeedReception(*reception, "%\r\n(WELLE)\r\nN10 G0 X0\r\n");
        QVERIFY(QFile::exists(journalFile()));
        QCOMPARE(ReceptionJournal::leftovers(folder()).size(), 0);
        QVERIFY(rescueLeftoverReceptions(folder()).isEmpty());
        QVERIFY(QFile::exists(journalFile()));
        journal->finish(false); // the program ends without storing it: now it is one
        QCOMPARE(ReceptionJournal::leftovers(folder()).size(), 1);
    }

    void requestLeavesNoJournal()
    {
        FeedReception(*reception, "%100\r\n(WELLE2)\r\nM30\r\n");
        reception->receiveCountdownExpired();
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    }

    // Many machines receiving share one round: it writes every journal's new lines; a journal
    // whose program is stored leaves it.
    void oneRoundWritesEveryJournal()
    {
        JournalFlushRound round(60000); // run by hand here
        // So many that the syncs come every second round only: every round still writes.
        constexpr int Count = 40;
        QCOMPARE(JournalFlushRound::roundsPerSync(Count), 2);
        std::vector<std::unique_ptr<ReceivedLineList>> lines;
        std::vector<std::unique_ptr<ReceptionJournal>> journals;
        for (int i = 0; i < Count; ++i) {
            lines.push_back(std::make_unique<ReceivedLineList>());
            lines.back()->append(QStringLiteral("%"));
            journals.push_back(std::make_unique<ReceptionJournal>());
            journals.back()->setFolder(folder());
            journals.back()->setFlushRound(&round);
            journals.back()->start(QStringLiteral("M%1").arg(i), *lines.back());
            QVERIFY(round.contains(journals.back().get()));
        }
        for (const auto &l : lines)
            l->append(QStringLiteral("N10 G0 X0"));
        round.run();
        for (int i = 0; i < Count; ++i)
            QCOMPARE(ReadFile(journalFile(QStringLiteral("M%1.empfang").arg(i))), "%\r\nN10 G0 X0\r\n");
        journals[0]->finish(true);
        QVERIFY(!round.contains(journals[0].get()));
        QVERIFY(!QFile::exists(journalFile(QStringLiteral("M0.empfang"))));
    }

    // A journal left behind is stored under the name the reception would have had, with the
    // whole lines it holds; a journal of the same machine still waiting is not written over.
    void leftoverJournalIsRescued()
    {
        QDir().mkpath(folder());
        WriteFile(journalFile(), Header + "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0\r\nN2");
        FeedReception(*reception, "%\r\n(NEU)\r\n");
        reception->abort(QStringLiteral("Test")); // the new one ends, its journal goes
        QVERIFY(QFile::exists(journalFile()));
        WriteFile(journalFile("FRAES1.empfang.2"), Header + "%100\r\n(WELLE2)\r\n"); // a request
        WriteFile(journalFile("DREH1.empfang"), Header);                             // no line yet

        const QList<RescuedReception> rescued = rescueLeftoverReceptions(folder());
        QCOMPARE(rescued.size(), 1);
        const QString stored = profile.SourcePath + "/WELLE2 (unvollständig)";
        QCOMPARE(rescued.first().StoredPath, stored);
        QCOMPARE(rescued.first().Machine, QStringLiteral("FRAES1"));
        QCOMPARE(ReadFile(stored), Header + "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0\r\n");
        QVERIFY(Cp1252::decode(ReadFile(profile.LogbookFile))
                    .endsWith(" [R] Empfang nach Absturz gerettet: " + stored + "\r\n"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
        QVERIFY(rescuedReceptionsMessage(rescued).contains(stored));
    }

    // A journal whose lock nobody holds (empty, or written on the computer the home folder
    // came from) is a leftover like any other.
    void journalWithALockNobodyHoldsIsRescued_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty lock") << QByteArray();
        QTest::newRow("lock of another computer") << QByteArray("4711\nwendrix\nalter-pc\n");
    }

    void journalWithALockNobodyHoldsIsRescued()
    {
        QFETCH(QByteArray, lock);
        QDir().mkpath(folder());
        WriteFile(journalFile(), Header + "%\r\n(WELLE)\r\nN10 G0 X0\r\n");
        WriteFile(journalFile() + ".lock", lock);
        const QList<RescuedReception> rescued = rescueLeftoverReceptions(folder());
        QCOMPARE(rescued.size(), 1);
        QCOMPARE(rescued.first().StoredPath, profile.SourcePath + "/WELLE (unvollständig)");
        QVERIFY(!QFile::exists(journalFile()));
    }

    // A journal that cannot be removed (its folder read-only) is rescued once and said once;
    // later starts find the copy and store nothing more.
    void journalThatCannotBeRemovedIsRescuedOnce()
    {
        QDir().mkpath(folder());
        WriteFile(journalFile(), Header + "%\r\n(NOCHMAL)\r\nN10 G0 X0\r\n");
        if (QProcess::execute("chattr", {"+i", folder()}) != 0)
            QSKIP("the folder cannot be made immutable here (chattr)");
        const auto unlock = qScopeGuard([this] { QProcess::execute("chattr", {"-i", folder()}); });
        QVERIFY(!QFile(journalFile()).remove() || (WriteFile(journalFile(), Header), false));

        const QList<RescuedReception> first = rescueLeftoverReceptions(folder());
        QCOMPARE(first.size(), 1);
        QVERIFY2(first.first().Message.contains("lässt sich nicht entfernen"),
                 qPrintable(first.first().Message));
        for (int start = 0; start < 2; ++start)
            QVERIFY(rescueLeftoverReceptions(folder()).isEmpty());
        QCOMPARE(QDir(profile.SourcePath).entryList(QDir::Files), QStringList{"NOCHMAL (unvollständig)"});
        QCOMPARE(Cp1252::decode(ReadFile(profile.LogbookFile)).count("lässt sich nicht entfernen"), 1);
    }
};

QTEST_GUILESS_MAIN(TestReceptionJournal)
#include "tst_ReceptionJournal.moc"
