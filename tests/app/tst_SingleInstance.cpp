#include "platform/InstanceActivation.h"
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Runs the real program: one instance per user; a second start ends at once with no
// window of its own and asks the running one to come to the front; the lock of an instance
// that was killed does not block the next start.
class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    void start(QProcess &process)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_CONFIG_DIRS", dir.filePath("machine-config"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(WENDRIX_BINARY), {});
        QVERIFY(process.waitForStarted());
    }

    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *sub : {"home", "config", "machine-config"})
            QVERIFY(QDir(dir.path()).mkpath(sub));
        QVERIFY(QDir().mkdir(dir.filePath("runtime")));
        QFile::setPermissions(dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // This test plays the running instance: it holds the lock in the same runtime folder and
    // listens; the real program, started second, asks it to show its window and ends.
    void secondStartAsksTheRunningInstanceToShow()
    {
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime")));
        auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });
        SingleInstance running;
        QVERIFY(running.acquire());
        InstanceActivation activation;
        QVERIFY(activation.listen());
        QSignalSpy asked(&activation, &InstanceActivation::activationRequested);

        QProcess second;
        start(second);
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAll(), QByteArray());

        // A socket left by a killed instance does not keep the next one from listening.
        InstanceActivation next;
        QVERIFY(next.listen());
    }

    void secondStartEndsSilently()
    {
        QProcess first;
        start(first);
        // The first instance is up once it has written the machine used last.
        const QString settings = dir.filePath("config/Wendrix/Wendrix.conf");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 20000);
        QVERIFY(first.state() == QProcess::Running);

        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAll(), QByteArray()); // not a word
        QVERIFY(first.state() == QProcess::Running);

        // The lock of a killed instance is stale: the next start runs.
        stop(first);
        QProcess third;
        start(third);
        QVERIFY(!third.waitForFinished(3000));
        QVERIFY(third.state() == QProcess::Running);
        stop(third);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
