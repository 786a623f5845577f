#pragma once

#include <QString>

// Who holds a lock file, as far as the file tells: Qt's lock files and the UUCP lock files of
// serial devices (LCK..ttyS0) both name the holder's process id first; Qt's also name the
// computer. A lock counts only while a live process of this computer holds it: an empty or
// garbled file, one whose process has ended, and one written on another computer (a home
// folder moved to a new PC) are left-overs that nobody holds.
struct LockFileHolder
{
    enum class Kind {
        NoFile,        // there is no lock file
        Live,          // a running process of this computer holds it
        Ended,         // its process has ended
        OtherComputer, // written on another computer
        Unreadable,    // empty, garbled or not readable
    };

    Kind kind = Kind::NoFile;
    QString path;
    qint64 pid = 0;
    QString host;

    // Reads the lock file `path`.
    static LockFileHolder read(const QString &path);

    bool isStale() const
    {
        return kind == Kind::Ended || kind == Kind::OtherComputer || kind == Kind::Unreadable;
    }
    // What the file says, in German: "PID 4711 (socat)", "leer oder unlesbar", ...
    QString description() const;

    // Removes `path` when its holder is not a live process of this computer. Returns the
    // German text of what was taken over ("Sperrdatei … übernommen: …"), empty when there
    // was nothing to take over; `error` gets why a stale file could not be removed.
    static QString takeOverStale(const QString &path, QString *error = nullptr);
};
