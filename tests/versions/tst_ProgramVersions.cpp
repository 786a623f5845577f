#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "editing/ProgramFile.h"
#include "editing/Renumbering.h"
#include "library/MachineProfile.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/SendPreparation.h"
#include "versions/ProgramSaveFile.h"
#include "versions/ProgramVersions.h"

#include <QtTest>

#include <functional>

namespace {

// Replaces the program at `path` the way Wendrix does in one of its commands, with content
// that depends on `round`; returns the bytes the file must hold afterwards.
using Replace = std::function<QByteArray(const QString &path, int round)>;

VersionKeeping Keeping(const QString &origin)
{
    VersionKeeping keeping;
    keeping.Enabled = true;
    keeping.Origin = origin;
    return keeping;
}

QByteArray RoundContent(int round)
{
    return "%\r\nN10 G0 X" + QByteArray::number(round) + "\r\nN20 M30\r\n";
}

QByteArray ByReception(const QString &path, int round)
{
    const QFileInfo file(path);
    const auto result = storeReceivedProgram(file.absolutePath(), file.fileName(), RoundContent(round), {},
                                             Keeping(ProgramVersions::Received));
    return result.Stored ? RoundContent(round) : QByteArray("<not stored>");
}

QByteArray ByEditor(const QString &path, int round)
{
    QString error;
    const QStringList lines = QString::fromLatin1(RoundContent(round)).split("\r\n", Qt::SkipEmptyParts);
    return ProgramFile::write(path, lines, &error, Keeping(ProgramVersions::Saved)) ? RoundContent(round)
                                                                                    : error.toUtf8();
}

QByteArray ByRenumbering(const QString &path, int round)
{
    RenumberLayout layout;
    layout.LineStart = 100 * round;
    QString error;
    if (!renumberFile(path, layout, &error, Keeping(ProgramVersions::Renumbered)))
        return error.toUtf8();
    return ReadFile(path);
}

QByteArray ByRestore(const QString &path, int round)
{
    const QString elsewhere = QFileInfo(path).absolutePath() + "/../restored-" + QString::number(round);
    WriteFile(elsewhere, RoundContent(round));
    QString error;
    if (!ProgramVersions::restore(elsewhere, path, Keeping(ProgramVersions::Restored), &error))
        return error.toUtf8();
    return RoundContent(round);
}

// The file names in the program's versions folder, oldest first, without their times.
QStringList VersionOrigins(const QString &program)
{
    QStringList origins;
    for (const ProgramVersions::Version &version : ProgramVersions::list(program))
        origins.prepend(version.Origin);
    return origins;
}

} // namespace

class TestProgramVersions : public QObject
{
    Q_OBJECT
private slots:
    // Each way Wendrix replaces a program keeps what it replaces, named by how that content came.
    void eachReplaceKeepsAVersion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Replace>("replace");
        QTest::addColumn<QString>("origin");
        QTest::newRow("reception") << "WELLE2" << Replace(ByReception) << ProgramVersions::Received;
        QTest::newRow("store from the editor") << "WELLE2.nc" << Replace(ByEditor) << ProgramVersions::Saved;
        QTest::newRow("renumbering") << "WELLE2.nc" << Replace(ByRenumbering) << ProgramVersions::Renumbered;
        QTest::newRow("restore") << "WELLE2.nc" << Replace(ByRestore) << ProgramVersions::Restored;
        QTest::newRow("reception, blanks and umlauts")
            << "Welle 2 Größe" << Replace(ByReception) << ProgramVersions::Received;
        QTest::newRow("editor, blanks and umlauts")
            << "Wälle Ü 3.nc" << Replace(ByEditor) << ProgramVersions::Saved;
    }

    void eachReplaceKeepsAVersion()
    {
        QFETCH(QString, name);
        QFETCH(Replace, replace);
        QFETCH(QString, origin);
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QString program = env.path("Quelle/" + name);
        const QByteArray outside = "%\r\nN1 G0 X9\r\nN2 M30\r\n"; // copied in from the office
        WriteFile(program, outside);

        const QByteArray first = replace(program, 1);
        QCOMPARE(ReadFile(program), first);
        const QByteArray second = replace(program, 2);
        QCOMPARE(ReadFile(program), second);

        // The oldest content came from outside, the next one by the command itself.
        QCOMPARE(VersionOrigins(program), (QStringList{ProgramVersions::Outside, origin}));
        const QList<ProgramVersions::Version> versions = ProgramVersions::list(program);
        QCOMPARE(ReadFile(versions[1].Path), outside);
        QCOMPARE(ReadFile(versions[0].Path), first);
        QCOMPARE(QFileInfo(versions[0].Path).absolutePath(),
                 QDir(env.path("Quelle/Versionen/" + name)).absolutePath());
        QVERIFY(QFileInfo(versions[0].Path)
                    .fileName()
                    .contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d " +
                                                 QRegularExpression::escape(origin) + "$")));
        // Nothing half-written is left: no hidden file beside the versions.
        const QStringList hidden = QDir(ProgramVersions::folderOf(program))
                                       .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(hidden.filter(".part"), QStringList());
        // Keeping the version of one program touches no other file of the folder.
        QCOMPARE(QDir(env.path("Quelle")).entryList(QDir::Files), QStringList{name});
    }

    // Nothing changed, nothing to keep: the same bytes again make no version, and content that
    // the newest version already holds makes none either.
    void identicalContentMakesNoVersion()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QString program = env.path("Quelle/P1.nc");
        WriteFile(program, RoundContent(1));
        QCOMPARE(ByEditor(program, 1), RoundContent(1));
        QCOMPARE(ProgramVersions::list(program).size(), 0);

        QCOMPARE(ByEditor(program, 2), RoundContent(2)); // version of round 1
        QCOMPARE(ProgramVersions::list(program).size(), 1);
        const ProgramVersions::KeepResult again =
            ProgramVersions::keep(program, Keeping(ProgramVersions::Saved));
        QVERIFY(again.Ok);
        QVERIFY(again.Kept); // round 2 is no version yet
        const ProgramVersions::KeepResult third =
            ProgramVersions::keep(program, Keeping(ProgramVersions::Saved));
        QVERIFY(third.Ok);
        QVERIFY(!third.Kept);
        QCOMPARE(third.Path, again.Path);
        QCOMPARE(ProgramVersions::list(program).size(), 2);
    }

    // A program received again as it was differs in its header line (the time of the
    // reception) only: no version for that.
    void receivedAgainMakesNoVersion()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QByteArray first = "{---------------  01.12.26 08:00:00  ---------------}\r\n%\r\nN10 G0\r\n";
        const QByteArray again = "{---------------  02.12.26 09:30:00  ---------------}\r\n%\r\nN10 G0\r\n";
        const QByteArray changed = "{---------------  03.12.26 10:00:00  ---------------}\r\n%\r\nN10 G1\r\n";
        VersionKeeping keeping = Keeping(ProgramVersions::Received);
        keeping.IgnoreReceptionHeader = true;
        WriteFile(env.path("Quelle/WELLE2"), first);
        QVERIFY(storeReceivedProgram(env.path("Quelle"), "WELLE2", again, {}, keeping).Stored);
        QCOMPARE(ReadFile(env.path("Quelle/WELLE2")), again);
        QCOMPARE(ProgramVersions::list(env.path("Quelle/WELLE2")).size(), 0);
        QVERIFY(storeReceivedProgram(env.path("Quelle"), "WELLE2", changed, {}, keeping).Stored);
        QCOMPARE(ProgramVersions::list(env.path("Quelle/WELLE2")).size(), 1);
        QCOMPARE(ReadFile(ProgramVersions::list(env.path("Quelle/WELLE2")).first().Path), again);
    }

    // A file outside the machine's folders, or a replace with keeping off, makes no version.
    void keepingOffMakesNoVersion()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QString program = env.path("Quelle/P1.nc");
        WriteFile(program, RoundContent(1));
        QString error;
        QVERIFY(ProgramFile::write(program, QStringList{"%", "M30"}, &error));
        QVERIFY(!QFileInfo::exists(env.path("Quelle/Versionen")));
    }

    // The limit: all versions of the last `days` days and at least the newest `atLeast`.
    void limit_data()
    {
        QTest::addColumn<QList<int>>("ages"); // days before now, one version each
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("left");
        const QList<int> old = {200, 199, 198, 197, 196, 195, 194, 193, 192, 191, 190, 189, 188, 187, 186};
        QTest::newRow("old ones: the newest ten stay") << old << 90 << 10 << 10;
        QList<int> recent;
        for (int i = 0; i < 12; ++i)
            recent << i;
        QTest::newRow("all of the last 90 days stay")
            << (recent + QList<int>{100, 120, 150}) << 90 << 10 << 12;
        QTest::newRow("0 keeps all") << old << 0 << 10 << 15;
        QTest::newRow("no minimum") << old << 90 << 0 << 0;
    }

    void limit()
    {
        QFETCH(QList<int>, ages);
        QFETCH(int, days);
        QFETCH(int, atLeast);
        QFETCH(int, left);
        TestEnvironment env;
        const QString program = env.path("Quelle/P1.nc");
        QDir().mkpath(ProgramVersions::folderOf(program));
        const QDateTime now(QDate(2026, 12, 17), QTime(9, 0));
        for (int i = 0; i < ages.size(); ++i)
            WriteFile(ProgramVersions::folderOf(program) + "/" +
                          now.addDays(-ages[i]).toString("yyyy-MM-dd_HH-mm-ss") + " gespeichert",
                      QByteArray::number(i));
        ProgramVersions::prune(program, days, atLeast, now);
        const QList<ProgramVersions::Version> versions = ProgramVersions::list(program);
        QCOMPARE(versions.size(), left);
        // The newest stay.
        for (int i = 0; i < versions.size(); ++i)
            QVERIFY(versions[i].Time >= now.addDays(-*std::max_element(ages.begin(), ages.end())));
        if (!versions.isEmpty())
            QCOMPARE(versions.first().Time, now.addDays(-*std::min_element(ages.begin(), ages.end())));
    }

    // A program request never reaches into the versions: neither the folder nor a version in
    // it is a program of the machine.
    void requestsLeaveTheVersionsOut()
    {
        TestEnvironment env;
        MachineProfile profile;
        profile.SourcePath = env.path("Quelle");
        profile.GroupPath = env.path("Gruppe");
        QDir().mkpath(profile.SourcePath);
        const QString program = profile.SourcePath + "/WELLE2";
        WriteFile(program, RoundContent(1));
        QCOMPARE(ByEditor(program, 2), RoundContent(2));
        const QString version = QFileInfo(ProgramVersions::list(program).first().Path).fileName();
        QCOMPARE(locateSendFile(profile, "WELLE2"), program);
        QCOMPARE(locateSendFile(profile, "Versionen"), QString());
        QCOMPARE(locateSendFile(profile, "versionen"), QString());
        QCOMPARE(locateSendFile(profile, version), QString());
        QCOMPARE(locateSendFile(profile, "Versionen/WELLE2/" + version), QString());
    }

    // Two versions of the same second: the second gets " (2)", neither replaces the other.
    void neverOverAVersion()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QString program = env.path("Quelle/P1.nc");
        const QDateTime time(QDate(2026, 12, 17), QTime(9, 0, 0));
        for (const QByteArray content : {"A\r\n", "B\r\n", "C\r\n"}) {
            // Written anew, as every program of Wendrix's is: a version keeps the old file.
            QSaveFile save(program);
            QVERIFY(save.open(QIODevice::WriteOnly));
            save.write(content);
            QVERIFY(save.commit());
            QFile file(program);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(ProgramVersions::keep(program, Keeping(ProgramVersions::Saved)).Ok);
        }
        const QStringList names = QDir(ProgramVersions::folderOf(program)).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names, (QStringList{"2026-12-17_09-00-00 extern", "2026-12-17_09-00-00 extern (2)",
                                     "2026-12-17_09-00-00 extern (3)"}));
        QCOMPARE(ReadFile(ProgramVersions::list(program).first().Path), QByteArray("C\r\n"));
    }

    // Restore: the version comes back, and what it replaces becomes a version first.
    void restore()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QString program = env.path("Quelle/WELLE2");
        WriteFile(program, "A\r\n");
        QCOMPARE(ByEditor(program, 1), RoundContent(1));
        const QString versionOfA = ProgramVersions::list(program).first().Path;
        QString error;
        QVERIFY2(ProgramVersions::restore(versionOfA, program, Keeping(ProgramVersions::Restored), &error),
                 qPrintable(error));
        QCOMPARE(ReadFile(program), QByteArray("A\r\n"));
        QCOMPARE(VersionOrigins(program), (QStringList{ProgramVersions::Outside, ProgramVersions::Saved}));
        QCOMPARE(ReadFile(ProgramVersions::list(program).first().Path), RoundContent(1));
        // The restored content, replaced in turn, is named as restored.
        QCOMPARE(ByEditor(program, 2), RoundContent(2));
        QCOMPARE(ProgramVersions::list(program).first().Origin, ProgramVersions::Restored);
        // A version that is gone restores nothing and says so.
        QVERIFY(!ProgramVersions::restore(env.path("nichts"), program, Keeping(ProgramVersions::Restored),
                                          &error));
        QVERIFY(error.contains("nichts"));
        QCOMPARE(ReadFile(program), RoundContent(2));
    }

    // A full disk where the versions go: the version cannot be written, so the program is
    // not replaced either, and the caller learns why. (The versions folder lies on a small
    // disk of its own, so that the version has to be copied there.)
    void fullDiskKeepsTheFile_data()
    {
        QTest::addColumn<Replace>("replace");
        QTest::newRow("reception") << Replace(ByReception);
        QTest::newRow("editor") << Replace(ByEditor);
        QTest::newRow("renumbering") << Replace(ByRenumbering);
        QTest::newRow("restore") << Replace(ByRestore);
    }

    void fullDiskKeepsTheFile()
    {
        QFETCH(Replace, replace);
        SmallDisk disk(64);
        if (!disk.isValid())
            QSKIP("mounting a small disk needs root");
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        QVERIFY(QFile::link(disk.path(), env.path("Quelle/Versionen")));
        const QString program = env.path("Quelle/WELLE2");
        // More than the disk takes.
        const QByteArray old = "%\r\nN1 (" + QByteArray(100 * 1024, 'X') + ")\r\nN2 M30\r\n";
        WriteFile(program, old);
        disk.fill();
        const QByteArray outcome = replace(program, 1);
        QCOMPARE(ReadFile(program), old);
        QVERIFY2(outcome.contains("Version") || outcome == "<not stored>", outcome.constData());
        QCOMPARE(QDir(ProgramVersions::folderOf(program))
                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // The reason reaches the caller of a reception store: the program goes to the rescue
    // folder and the message names the version.
    void fullDiskSendsTheReceptionToTheRescueFolder()
    {
        SmallDisk disk(64);
        if (!disk.isValid())
            QSKIP("mounting a small disk needs root");
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        QVERIFY(QFile::link(disk.path(), env.path("Quelle/Versionen")));
        const QByteArray old = QByteArray(100 * 1024, 'X') + "\r\n";
        WriteFile(env.path("Quelle/WELLE2"), old);
        disk.fill();
        const auto result = storeReceivedProgram(env.path("Quelle"), "WELLE2", QByteArray("neu\r\n"),
                                                 {env.path("Rettung")}, Keeping(ProgramVersions::Received));
        QVERIFY(!result.Stored);
        QCOMPARE(ReadFile(env.path("Quelle/WELLE2")), old);
        QCOMPARE(ReadFile(result.RescuedPath), QByteArray("neu\r\n"));
        QVERIFY2(receivedProgramStoreMessage(result).contains("Version"),
                 qPrintable(receivedProgramStoreMessage(result)));
    }
};

QTEST_GUILESS_MAIN(TestProgramVersions)
#include "tst_ProgramVersions.moc"
