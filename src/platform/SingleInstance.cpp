#include "platform/SingleInstance.h"

#include "platform/LockFileHolder.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
#ifdef Q_OS_WIN
    if (m_mutex)
        CloseHandle(static_cast<HANDLE>(m_mutex));
#endif
}

QString SingleInstance::lockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/wendrix.lock");
}

bool SingleInstance::acquire()
{
#ifdef Q_OS_WIN
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Wendrix");
    if (!mutex)
        return true; // no guard to be had: run rather than refuse to start
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
#else
    // An empty or garbled lock (a crash while it was written) is never taken over by Qt.
    m_takenOver = LockFileHolder::takeOverStale(lockFilePath());
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A lock is stale only when its process has ended, never because it is old.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // A lock that cannot even be created (no writable folder) must not keep the program from
    // starting; only a lock held by a running instance does.
    const bool heldByOther = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return !heldByOther;
#endif
}
