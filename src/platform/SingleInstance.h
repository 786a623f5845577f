#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps the program to one running instance per user. Linux: a lock file in the runtime
// folder that dies with its process (a stale lock of a process that ended is taken over).
// Windows: the named mutex "Wendrix".
class SingleInstance
{
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Yes when no other instance runs; this object then holds the guard until destroyed.
    bool acquire();
    // A lock file nobody held that acquire() took over (see LockFileHolder); empty when none.
    QString takenOver() const { return m_takenOver; }

    // Where the lock lives on this system (for diagnostics and tests).
    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_takenOver;
    void *m_mutex = nullptr;
};
