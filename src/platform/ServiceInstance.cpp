#include "platform/ServiceInstance.h"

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
    const LockOwnerName lockOwner;
    return m_lock.tryLock(0);
}

qint64 ServiceInstance::runningPid()
{
    if (!QFileInfo::exists(lockPath()))
        return 0;
    QLockFile probe(lockPath());
    probe.setStaleLockTime(0);
    {
        // A lock that can be taken is one no service holds any more.
        const LockOwnerName lockOwner;
        if (probe.tryLock(0)) {
            probe.unlock();
            return 0;
        }
    }
    qint64 pid = 0;
    QString host;
    QString application;
    return probe.getLockInfo(&pid, &host, &application) ? pid : 0;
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
