#pragma once

#include <QString>

// Qt's lock files (QLockFile, and through it the lock a serial port takes on its device)
// record the application name, and another process judges a lock stale, and takes it, when
// the process holding it runs under an executable of another name. The program calls itself
// "Wendrix" while its executable is "wendrix": a lock taken under the first name would look
// stale to the service beside the window and the other way round. While an object of this
// class lives, the application name is the executable's file name, so that the locks taken
// meanwhile hold against every other process of the program.
class LockOwnerName
{
public:
    LockOwnerName();
    ~LockOwnerName();
    LockOwnerName(const LockOwnerName &) = delete;
    LockOwnerName &operator=(const LockOwnerName &) = delete;

private:
    QString m_saved;
    bool m_changed = false;
};
