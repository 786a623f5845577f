#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "library/SystemErrorText.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/ReceptionState.h"

#include <QtTest>

class TestReceivedProgramFile : public QObject
{
    Q_OBJECT
private slots:
    void storesAndReplaces()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        WriteFile(env.path("Quelle/WELLE2"), "old\r\n");
        const auto result =
            storeReceivedProgram(env.path("Quelle"), "WELLE2", "new\r\n", {env.path("rescue")});
        QVERIFY(result.Stored);
        QCOMPARE(ReadFile(env.path("Quelle/WELLE2")), QByteArray("new\r\n"));
        QVERIFY(!QFileInfo::exists(env.path("rescue")));
    }

    // A program larger than the line list keeps in memory, with code page 1252 characters
    // on the lines where the blocks change, is stored byte for byte; the blocks beyond the
    // limit wait in the spill file.
    void programOfSeveralBlocksIsStoredWhole()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        ReceivedLineList lines;
        lines.setSpillFolder(env.path("Quelle"));
        QByteArray expected;
        for (int i = 0; expected.size() < ReceivedLineList::MemoryLimit + 3 * ReceivedLineList::BlockSize;
             ++i) {
            const QByteArray line = i % 1000 == 999
                                        ? QByteArray("(\x80 \x96 \xe4 ") + QByteArray(i % 5000, 'x') + ")"
                                        : "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i % 97);
            lines.append(Cp1252::decode(line));
            expected += line + "\r\n";
        }
        QVERIFY(lines.bytesInMemory() <= ReceivedLineList::MemoryLimit + ReceivedLineList::BlockSize);
        QCOMPARE(lines.byteSize(), expected.size());
        QCOMPARE(lines.fileContent(), expected);
        const auto result = storeReceivedProgram(
            env.path("Quelle"), "GROSS", [&lines](QIODevice &device) { return lines.writeTo(device); }, {});
        QVERIFY(result.Stored);
        QCOMPARE(ReadFile(env.path("Quelle/GROSS")), expected);
        // Read back from any place, as the journal does.
        QBuffer tail;
        tail.open(QIODevice::WriteOnly);
        QVERIFY(lines.writeTo(tail, 12345));
        QCOMPARE(tail.data(), expected.mid(12345));
        lines.clear();
        QCOMPARE(QDir(env.path("Quelle")).entryList(QDir::Files | QDir::Hidden), QStringList{"GROSS"});
    }

    void failedWriteGoesToTheRescueFolderWithoutReplacing()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("rescue"));
        WriteFile(env.path("rescue/WELLE2"), "earlier rescue\r\n");
        const auto result =
            storeReceivedProgram(env.path("missing"), "WELLE2", "N1\r\n", {env.path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(!result.ErrorText.isEmpty());
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2 (2)"));
        QCOMPARE(ReadFile(result.RescuedPath), QByteArray("N1\r\n"));
        QCOMPARE(ReadFile(env.path("rescue/WELLE2")), QByteArray("earlier rescue\r\n"));
        const QString message = receivedProgramStoreMessage(result);
        QVERIFY(message.contains(env.path("missing/WELLE2")));
        QVERIFY(message.contains(germanSystemText(result.ErrorText)));
        QVERIFY(message.contains(result.RescuedPath));
    }

    void folderInPlaceOfTheFileIsLeftAlone()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle/WELLE2"));
        WriteFile(env.path("file"), "x");
        const auto result = storeReceivedProgram(env.path("Quelle"), "WELLE2", "N1\r\n",
                                                 {env.path("file/sub"), env.path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(QFileInfo(env.path("Quelle/WELLE2")).isDir());
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2"));
    }

    void emptyFolderSettingIsNoFolder()
    {
        TestEnvironment env;
        QDir::setCurrent(env.path(QString()));
        const auto result = storeReceivedProgram(QString(), "WELLE2", "N1\r\n", {env.path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(!QFile::exists(env.path("WELLE2")));
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2"));
    }

    void nowhereToKeepItIsSaid()
    {
        TestEnvironment env;
        WriteFile(env.path("file"), "x");
        const auto result =
            storeReceivedProgram(env.path("missing"), "WELLE2", "N1\r\n", {env.path("file/sub")});
        QVERIFY(result.RescuedPath.isEmpty());
        QVERIFY(receivedProgramStoreMessage(result).contains("in keinem Ersatzordner"));
    }

    // A program cut off goes beside the good ones under a name of its own; no file of the
    // folder is touched, and no temporary file stays behind.
    void incompleteProgramNeverReplacesAFile_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty folder") << QStringList{} << "WELLE2 (unvollständig)";
        QTest::newRow("complete program there") << QStringList{"WELLE2"} << "WELLE2 (unvollständig)";
        QTest::newRow("earlier incomplete ones")
            << QStringList{"WELLE2", "WELLE2 (unvollständig)", "WELLE2 (unvollständig 2)"}
            << "WELLE2 (unvollständig 3)";
    }
    void incompleteProgramNeverReplacesAFile()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, stored);
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        for (const QString &name : existing)
            WriteFile(env.path("Quelle/" + name), name.toUtf8());
        const auto result = storeIncompleteProgram(env.path("Quelle"), "WELLE2", {"N1\r\n", "N2\r\n"}, {});
        QVERIFY(result.Stored);
        QCOMPARE(result.Path, env.path("Quelle/" + stored));
        QCOMPARE(ReadFile(result.Path), QByteArray("N1\r\nN2\r\n"));
        for (const QString &name : existing)
            QCOMPARE(ReadFile(env.path("Quelle/" + name)), name.toUtf8());
        QCOMPARE(QDir(env.path("Quelle")).entryList(QDir::Files | QDir::Hidden).size(), existing.size() + 1);
    }

    void incompleteProgramGoesToTheRescueFolder()
    {
        TestEnvironment env;
        const auto result =
            storeIncompleteProgram(env.path("missing"), "WELLE2", {"N1\r\n"}, {env.path("rescue")});
        QVERIFY(!result.Stored);
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2 (unvollständig)"));
        QCOMPARE(ReadFile(result.RescuedPath), QByteArray("N1\r\n"));
    }

    void rescueFolders()
    {
        TestEnvironment env;
        qputenv("XDG_DATA_HOME", env.path("data").toLocal8Bit());
        QDir().mkpath(env.path("log"));
        QCOMPARE(receptionRescueFolders(env.path("log")).mid(0, 2),
                 QStringList({env.path("log"), env.path("data/Wendrix")}));
        QCOMPARE(receptionRescueFolders(env.path("gone")).first(), env.path("data/Wendrix"));
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(TestReceivedProgramFile)
#include "tst_ReceivedProgramFile.moc"
