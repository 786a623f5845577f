#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "platform/LockFileHolder.h"
#include "platform/ServiceInstance.h"
#include "platform/SingleInstance.h"
#include "transfer/PortLock.h"
#include "transfer/SerialProblem.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QtTest>

#include <memory>

namespace {

void WriteLock(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray OwnLock(const QByteArray &host)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + "\nwendrix\n" + host + "\n";
}

} // namespace

Q_DECLARE_METATYPE(LockFileHolder::Kind)

// Lock files that a crash, a full disk or a moved home folder left behind: a lock counts only
// while a live process of this computer holds it; every other one is taken over, and says so.
class TestStaleLocks : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QDir().mkpath(env->path("run"));
        QFile::setPermissions(env->path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", env->path("run").toLocal8Bit());
    }
    void cleanup() { env.reset(); }

    void whoHoldsALock_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<LockFileHolder::Kind>("kind");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const qint32 pid = qint32(QCoreApplication::applicationPid());
        QTest::newRow("empty") << QByteArray() << LockFileHolder::Kind::Unreadable;
        QTest::newRow("garbled") << QByteArray("\x01\xff-kaputt") << LockFileHolder::Kind::Unreadable;
        QTest::newRow("process ended")
            << QByteArray("999999999\nwendrix\n" + host + "\n") << LockFileHolder::Kind::Ended;
        QTest::newRow("another computer") << OwnLock("alter-pc") << LockFileHolder::Kind::OtherComputer;
        QTest::newRow("live, Qt's form") << OwnLock(host) << LockFileHolder::Kind::Live;
        QTest::newRow("live, UUCP text") << QByteArray::number(pid).rightJustified(10) + "\n"
                                         << LockFileHolder::Kind::Live;
        QTest::newRow("live, UUCP binary")
            << QByteArray(reinterpret_cast<const char *>(&pid), 4) << LockFileHolder::Kind::Live;
        // Beyond any process id the kernel hands out, and three of its bytes line ends.
        const qint32 endedPid = 0x010A0A0A;
        QTest::newRow("process ended, UUCP binary")
            << QByteArray(reinterpret_cast<const char *>(&endedPid), 4) << LockFileHolder::Kind::Ended;
    }

    void whoHoldsALock()
    {
        QFETCH(QByteArray, content);
        QFETCH(LockFileHolder::Kind, kind);
        const QString path = env->path("locks/LCK..test");
        WriteLock(path, content);
        QCOMPARE(LockFileHolder::read(path).kind, kind);
        const QString takenOver = LockFileHolder::takeOverStale(path);
        const bool stale = kind != LockFileHolder::Kind::Live;
        QCOMPARE(!takenOver.isEmpty(), stale);
        QCOMPARE(QFile::exists(path), !stale);
        if (stale)
            QVERIFY2(takenOver.contains(path), qPrintable(takenOver));
    }

    // The service's and the window's locks: an empty or garbled one is no running instance.
    void instanceLocksNobodyHoldsAreTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbled") << QByteArray("kaputt");
        QTest::newRow("another computer") << QByteArray("4711\nwendrix\nalter-pc\n");
    }

    void instanceLocksNobodyHoldsAreTakenOver()
    {
        QFETCH(QByteArray, content);
        WriteLock(ServiceInstance::lockPath(), content);
        QCOMPARE(ServiceInstance::runningPid(), 0);
        ServiceInstance service;
        QVERIFY(service.acquire());
        QVERIFY2(service.takenOver().startsWith("Sperrdatei " + ServiceInstance::lockPath() + " übernommen"),
                 qPrintable(service.takenOver()));
        QCOMPARE(ServiceInstance::runningPid(), QCoreApplication::applicationPid());

        WriteLock(SingleInstance::lockFilePath(), content);
        SingleInstance window;
        QVERIFY(window.acquire());
        QVERIFY(!window.takenOver().isEmpty());
        SingleInstance second;
        QVERIFY(!second.acquire()); // the live lock holds
    }

    // An empty device lock keeps the line closed no more: the port opens.
    void anEmptyDeviceLockIsTakenOver()
    {
        SessionOnTerminal rig;
        QVERIFY(rig.terminal.isValid());
        const QString lock = PortLock::lockFilePath(rig.terminal.slaveName());
        WriteLock(lock, QByteArray());
        QVERIFY(rig.start());
        QVERIFY(rig.session->port().isOpen());
    }

    // A lock nobody holds that cannot be removed is named with its file, not blamed on the
    // program that has the device open.
    void aStaleLockThatStaysIsNamed()
    {
        SerialProblem::Facts facts;
        facts.comNumber = 3;
        facts.device = QStringLiteral("/dev/ttyUSB0");
        facts.error = QSerialPort::PermissionError;
        facts.systemError = EBUSY;
        facts.staleLock = QStringLiteral("/run/lock/LCK..ttyUSB0");
        facts.staleLockHolder = QStringLiteral("leer oder unlesbar");
        const SerialProblem problem(facts);
        QCOMPARE(problem.state(), LineState::Busy);
        QVERIFY2(problem.message().contains("Sperrdatei /run/lock/LCK..ttyUSB0") &&
                     problem.message().contains("leer oder unlesbar"),
                 qPrintable(problem.message()));
    }
};

QTEST_GUILESS_MAIN(TestStaleLocks)
#include "tst_StaleLocks.moc"
