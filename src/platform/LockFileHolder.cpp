/*
 * Reads a lock file to find its holder's process id and computer, and from them decides whether
 * the lock is live or a left-over. read() sorts the file into a Kind, description() words that
 * Kind in German, and takeOverStale() combines both to remove a stale file and report it.
 */
#include "platform/LockFileHolder.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <cctype>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

bool ProcessRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Signal 0 only checks the process; EPERM means it exists but belongs to another user, so it
    // still counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true; // no way to tell here: the lock counts
#endif
}

QString ProcessName(qint64 pid)
{
    // /proc exists on Linux only; elsewhere the name stays empty and description() shows the bare
    // PID.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

} // namespace

LockFileHolder LockFileHolder::read(const QString &path)
{
    LockFileHolder holder;
    holder.path = path;
    QFile file(path);
    if (!file.exists())
        return holder;
    // From here on the file counts as Unreadable until a valid process id is found.
    holder.kind = Kind::Unreadable;
    if (!file.open(QIODevice::ReadOnly))
        return holder;
    // Only the first 4096 bytes are read; a lock file needs far fewer.
    const QByteArray content = file.read(4096);
    bool ok = false;
    qint64 pid = 0;
    // Four bytes are a binary lock unless they are a short text one (digits and white space):
    // any byte of a binary process id may look like a line end.
    const auto textByte = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || std::isspace(static_cast<unsigned char>(c));
    };
    // "1234" is all digits and so read as text; four bytes with any other byte are taken as
    // binary.
    if (content.size() == 4 && !std::all_of(content.begin(), content.end(), textByte)) {
        // An old binary UUCP lock: the process id as a 4-byte integer.
        int binary = 0;
        // The integer is read in this machine's byte order.
        memcpy(&binary, content.constData(), 4);
        pid = binary;
        ok = true;
    } else {
        const QList<QByteArray> lines = content.split('\n');
        pid = lines.value(0).trimmed().toLongLong(&ok);
        // A binary lock names no computer, so the empty host is treated as this one.
        holder.host = QString::fromUtf8(lines.value(2).trimmed()); // Qt's lock files: pid, program, computer
    }
    // A missing, non-numeric, zero or negative id leaves the kind Unreadable.
    if (!ok || pid <= 0)
        return holder;
    holder.pid = pid;
    // A foreign host makes the lock OtherComputer without checking for the process, since another
    // computer's processes cannot be seen.
    if (!holder.host.isEmpty() && holder.host != QSysInfo::machineHostName())
        holder.kind = Kind::OtherComputer;
    else
        holder.kind = ProcessRuns(pid) ? Kind::Live : Kind::Ended;
    return holder;
}

QString LockFileHolder::description() const
{
    switch (kind) {
    case Kind::NoFile:
        return QStringLiteral("keine Sperrdatei");
    case Kind::Live: {
        const QString name = ProcessName(pid);
        return name.isEmpty() ? QStringLiteral("PID %1").arg(pid)
                              : QStringLiteral("%1 (PID %2)").arg(name).arg(pid);
    }
    case Kind::Ended:
        return QStringLiteral("PID %1, beendet").arg(pid);
    case Kind::OtherComputer:
        return QStringLiteral("PID %1 auf dem Rechner %2").arg(pid).arg(host);
    case Kind::Unreadable:
        return QStringLiteral("leer oder unlesbar");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString LockFileHolder::takeOverStale(const QString &path, QString *error)
{
    const LockFileHolder holder = read(path);
    // A live holder or a missing file gives an empty result and leaves `error` untouched.
    if (!holder.isStale())
        return QString();
    // The file is judged once and then removed; a failed removal leaves it in place and names its
    // holder in `error`.
    if (!QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("Sperrdatei %1 (%2) lässt sich nicht entfernen")
                         .arg(QDir::toNativeSeparators(path), holder.description());
        return QString();
    }
    return QStringLiteral("Sperrdatei %1 übernommen (%2)")
        .arg(QDir::toNativeSeparators(path), holder.description());
}
