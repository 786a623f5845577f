// A full disk and a write-protected folder while the program stores a received program,
// renumbers, saves and writes its logbook: a clear message, the good file left as it was,
// no half-written file or leftover beside it, and a received program kept elsewhere.

#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "editing/ProgramFile.h"
#include "editing/Renumbering.h"
#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "transfer/ReceivedProgramFile.h"

#include <QDir>
#include <QtTest>

namespace {

const QByteArray GoodProgram("%\r\nN10 G0 X0\r\nN20 M30\r\n");

// A program larger than what is left on the full disk.
QByteArray LargeProgram()
{
    QByteArray program("%\r\n");
    for (int i = 1; i <= 2000; ++i)
        program += "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i * 3) + "\r\n";
    return program;
}

} // namespace

class TestDiskFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<SmallDisk> disk;
    QStringList errors;

    // The disk with the good program on it, then the fault of the row.
    void prepare()
    {
        QFETCH_GLOBAL(bool, readOnly);
        disk = std::make_unique<SmallDisk>(64);
        if (!disk->isValid())
            QSKIP("mounting a small disk needs root");
        WriteFile(disk->filePath("WELLE2"), GoodProgram);
        WriteFile(disk->filePath("FRAES1.txt"), "first line\r\n");
        if (readOnly)
            QVERIFY(disk->makeReadOnly());
        else
            disk->fill();
    }

    // Nothing but the good files (and the filler of a full disk) lies on the disk.
    void verifyNothingLeftBehind()
    {
        QStringList files = QDir(disk->path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("filler"));
        QCOMPARE(files, (QStringList{"FRAES1.txt", "WELLE2"}));
        QCOMPARE(ReadFile(disk->filePath("WELLE2")), GoodProgram);
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("disk full") << false;
        QTest::newRow("read-only") << true;
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        errors.clear();
        setApplicationErrorHandler([this](const QString &message) { errors << message; });
    }

    void cleanup()
    {
        setApplicationErrorHandler({});
        disk.reset();
        env.reset();
    }

    // Small texts stay in the write buffer until the end, where a failure is easy to miss.
    void receivedProgramGoesToTheRescueFolder_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("small") << GoodProgram + "N30\r\n";
        QTest::newRow("large") << LargeProgram();
    }

    void receivedProgramGoesToTheRescueFolder()
    {
        QFETCH(QByteArray, program);
        prepare();
        const auto result = storeReceivedProgram(disk->path(), "WELLE2", program, {env->path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(!result.ErrorText.isEmpty());
        QCOMPARE(ReadFile(result.RescuedPath), program);
        QVERIFY(receivedProgramStoreMessage(result).contains(result.RescuedPath));
        verifyNothingLeftBehind();
    }

    void renumberingLeavesTheFileAsItWas()
    {
        prepare();
        QString error;
        QVERIFY(!renumberFile(disk->filePath("WELLE2"), RenumberLayout{1000000, 1, 20, true, 10}, &error));
        QVERIFY2(error.contains(disk->filePath("WELLE2")), qPrintable(error));
        verifyNothingLeftBehind();
    }

    void savingLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("makeBackup");
        QTest::newRow("small") << QByteArray("%\r\nN10") << false;
        QTest::newRow("small with backup") << QByteArray("%\r\nN10") << true;
        QTest::newRow("large") << LargeProgram() << false;
        QTest::newRow("large with backup") << LargeProgram() << true;
    }

    void savingLeavesTheFileAsItWas()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, makeBackup);
        prepare();
        const QStringList lines = QString::fromLatin1(program).split(QStringLiteral("\r\n"));
        QString error;
        QVERIFY(!ProgramFile::writeLines(
            disk->filePath("WELLE2"), int(lines.size()),
            [&](int i) -> const QString & { return lines.at(i); }, makeBackup, QStringLiteral("BAK"),
            &error));
        QVERIFY2(!error.isEmpty(), "no message");
        verifyNothingLeftBehind();
    }

    // A full disk or a read-only one is told once; the line waits in memory, and the
    // logbook keeps what it held, without half a line.
    void logbookLine()
    {
        prepare();
        QStringList problems;
        setLogbookProblemObserver([&](const QString &m) { problems << m; });
        const auto reset = qScopeGuard([] { setLogbookProblemObserver({}); });
        const QString file = disk->filePath("FRAES1.txt");
        appendToLogbook(file, QString(8000, u'x'));
        appendToLogbook(file, QString(10, u'y'));
        QVERIFY(errors.isEmpty());
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith("Logbuch " + file + " kann nicht geschrieben werden"),
                 qPrintable(problems.first()));
        QCOMPARE(pendingLogbookLines(file), 2);
        QCOMPARE(ReadFile(file), QByteArray("first line\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestDiskFaults)
#include "tst_DiskFaults.moc"
