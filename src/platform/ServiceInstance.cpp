#include "platform/ServiceInstance.h"

#include "platform/LockFileHolder.h"
#include "platform/LockOwnerName.h"

#include <QDir>
#include <QStandardPaths>

ServiceInstance::ServiceInstance() : m_lock(lockPath())
{
    m_lock.setStaleLockTime(0); // held as long as the service runs, however long that is
}

QString ServiceInstance::lockPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("dienst.lock"));
}

bool ServiceInstance::acquire()
{
    QDir().mkpath(QFileInfo(lockPath()).path());
    // Qt never takes over a lock it cannot read: an empty lock left by a crash would keep
    // every later start out.
    m_takenOver = LockFileHolder::takeOverStale(lockPath());
    const LockOwnerName lockOwner;
    return m_lock.tryLock(0);
}

qint64 ServiceInstance::runningPid()
{
    const LockFileHolder holder = LockFileHolder::read(lockPath());
    return holder.kind == LockFileHolder::Kind::Live ? holder.pid : 0;
}

QString ServiceInstance::unitName()
{
    return QStringLiteral(WENDRIX_SERVICE_UNIT);
}

QString ServiceInstance::servedPortMessage(int comNumber, qint64 pid)
{
    return QStringLiteral("COM%1 wird vom Dienst bedient (PID %2). Zum Senden aus dem Fenster: "
                          "systemctl --user stop %3")
        .arg(comNumber)
        .arg(pid)
        .arg(unitName());
}
