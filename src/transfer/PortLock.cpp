#include "transfer/PortLock.h"

#include "platform/LockFileHolder.h"
#include "platform/LockOwnerName.h"

#include "transfer/TcpAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

namespace {

// The folders Qt's serial port looks at for its lock files, in its order.
QStringList LockFolders()
{
#ifdef Q_OS_UNIX
    return {
        QStringLiteral("/var/lock"),         QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),   QStringLiteral("/tmp"),       QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
#else
    return {QDir::tempPath()};
#endif
}

} // namespace

PortLock::PortLock(const QString &device) : m_device(device) {}

PortLock::~PortLock()
{
    unlock();
}

QString PortLock::lockFileName(const QString &device)
{
    QString name;
    if (const std::optional<TcpAddress> address = TcpAddress::parse(device)) {
        name = QStringLiteral("tcp-%1-%2").arg(address->host()).arg(address->port());
        name.replace(QLatin1Char(':'), QLatin1Char('_')); // an IPv6 address
    } else {
        name = device;
        if (name.startsWith(QLatin1String("/dev/")))
            name = name.mid(5);
    }
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString PortLock::lockFilePath(const QString &device)
{
    const QString name = lockFileName(device);
    for (const QString &folder : LockFolders()) {
        const QFileInfo info(folder);
        const QString path = folder + QLatin1Char('/') + name;
        if (info.isDir() && info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return QDir(QDir::tempPath()).filePath(name);
}

qint64 PortLock::holderProcessId(const QString &device)
{
    // Any lock folder may hold it: a lock of another program need not follow Qt's choice.
    const QString name = lockFileName(device);
    QStringList paths;
    for (const QString &folder : LockFolders())
        paths << folder + QLatin1Char('/') + name;
    paths << QDir(QDir::tempPath()).filePath(name);
    for (const QString &path : paths) {
        const LockFileHolder holder = LockFileHolder::read(path);
        if (holder.kind == LockFileHolder::Kind::Live)
            return holder.pid;
    }
    return 0;
}

bool PortLock::tryLock()
{
    if (m_locked)
        return true;
    // A lock nobody holds (empty, garbled, of an ended process) is taken over.
    LockFileHolder::takeOverStale(lockFilePath(m_device));
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_device));
    // A lock held for hours by a running program is no stale lock: only a holder that has
    // ended gives its lock up.
    m_lock->setStaleLockTime(0);
    {
        const LockOwnerName lockOwner; // holds against the program's other processes
        m_locked = m_lock->tryLock(0);
    }
    if (!m_locked)
        m_lock.reset();
    return m_locked;
}

void PortLock::unlock()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_locked = false;
}
