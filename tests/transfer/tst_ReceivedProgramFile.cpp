#include "TestEnvironment.h"
#include "transfer/ReceivedProgramFile.h"

#include <QtTest>

namespace {
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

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
            StoreReceivedProgram(env.path("Quelle"), "WELLE2", "new\r\n", {env.path("rescue")});
        QVERIFY(result.Stored);
        QCOMPARE(ReadFile(env.path("Quelle/WELLE2")), QByteArray("new\r\n"));
        QVERIFY(!QFileInfo::exists(env.path("rescue")));
    }

    void failedWriteGoesToTheRescueFolderWithoutReplacing()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("rescue"));
        WriteFile(env.path("rescue/WELLE2"), "earlier rescue\r\n");
        const auto result =
            StoreReceivedProgram(env.path("missing"), "WELLE2", "N1\r\n", {env.path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(!result.ErrorText.isEmpty());
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2 (2)"));
        QCOMPARE(ReadFile(result.RescuedPath), QByteArray("N1\r\n"));
        QCOMPARE(ReadFile(env.path("rescue/WELLE2")), QByteArray("earlier rescue\r\n"));
        const QString message = ReceivedProgramStoreMessage(result);
        QVERIFY(message.contains(env.path("missing/WELLE2")));
        QVERIFY(message.contains(result.ErrorText));
        QVERIFY(message.contains(result.RescuedPath));
    }

    void folderInPlaceOfTheFileIsLeftAlone()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle/WELLE2"));
        WriteFile(env.path("file"), "x");
        const auto result = StoreReceivedProgram(env.path("Quelle"), "WELLE2", "N1\r\n",
                                                 {env.path("file/sub"), env.path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(QFileInfo(env.path("Quelle/WELLE2")).isDir());
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2"));
    }

    void emptyFolderSettingIsNoFolder()
    {
        TestEnvironment env;
        QDir::setCurrent(env.path(QString()));
        const auto result = StoreReceivedProgram(QString(), "WELLE2", "N1\r\n", {env.path("rescue")});
        QVERIFY(!result.Stored);
        QVERIFY(!QFile::exists(env.path("WELLE2")));
        QCOMPARE(result.RescuedPath, env.path("rescue/WELLE2"));
    }

    void nowhereToKeepItIsSaid()
    {
        TestEnvironment env;
        WriteFile(env.path("file"), "x");
        const auto result =
            StoreReceivedProgram(env.path("missing"), "WELLE2", "N1\r\n", {env.path("file/sub")});
        QVERIFY(result.RescuedPath.isEmpty());
        QVERIFY(ReceivedProgramStoreMessage(result).contains("in keinem Ersatzordner"));
    }

    void rescueFolders()
    {
        TestEnvironment env;
        qputenv("XDG_DATA_HOME", env.path("data").toLocal8Bit());
        QDir().mkpath(env.path("log"));
        QCOMPARE(ReceptionRescueFolders(env.path("log")).mid(0, 2),
                 QStringList({env.path("log"), env.path("data/Wendrix")}));
        QCOMPARE(ReceptionRescueFolders(env.path("gone")).first(), env.path("data/Wendrix"));
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(TestReceivedProgramFile)
#include "tst_ReceivedProgramFile.moc"
