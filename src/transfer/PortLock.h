#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock of one port device that every program on this computer respects, ours and others.
// A serial device is locked by Qt's serial port itself (LCK..ttyS0 in the system's lock
// folder); a device server (tcp://host:port) has no device file, so the port takes a lock file
// of the same kind (LCK..tcp-host-port) in the same place while it is open or connecting.
class PortLock
{
public:
    explicit PortLock(const QString &device);
    ~PortLock();
    PortLock(const PortLock &) = delete;
    PortLock &operator=(const PortLock &) = delete;

    // Takes the lock; false when another program, or another port of this one, holds it.
    // A lock left behind by a program that has ended is taken over.
    bool tryLock();
    void unlock();
    bool isLocked() const { return m_locked; }

    // The file name of the device's lock: "LCK..ttyS0" for /dev/ttyS0, "LCK..pts_3" for
    // /dev/pts/3, "LCK..tcp-host-4001" for tcp://host:4001.
    static QString lockFileName(const QString &device);
    // Where the lock of `device` is or would be: the first lock folder that holds it or may
    // be written, as Qt chooses for serial devices.
    static QString lockFilePath(const QString &device);
    // The process that holds the lock of `device` (this one included); 0 when nobody holds
    // it or its holder has ended.
    static qint64 holderProcessId(const QString &device);

private:
    QString m_device;
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};
