/*
 * Turns a failed or lost serial line into a LineState and a German operator message that names the
 * remedy. probe tries the device the way the port would. When that fails, gather collects facts:
 * the errno of a stat/access check, the device's group, the user's name, a lock-file or open-file
 * holder from /proc, and whether ModemManager runs. The Facts constructor then takes the first
 * matching case in a fixed order: missing, lost while open, no permission, stale lock, busy, no
 * error, other failure. Only Linux reads /proc; other Unix systems do just stat/access and the
 * passwd lookup.
 */
#include "transfer/SerialProblem.h"

#include "library/SystemErrorText.h"
#include "platform/LockFileHolder.h"

#include "transfer/PortLock.h"
#include "transfer/TcpAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// All three numbers count as an absent device, whether the node is gone (ENOENT) or has no driver
// or hardware behind it.
bool IsMissing(int systemError)
{
    return systemError == ENOENT || systemError == ENODEV || systemError == ENXIO;
}

bool IsDenied(int systemError)
{
    return systemError == EACCES || systemError == EPERM;
}

#ifdef Q_OS_LINUX
// The kernel's short command name of the process; empty when the process has ended or its entry
// cannot be read, and trimmed to drop the trailing newline.
QString ProcessName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// Empty when the name is unknown, so the caller falls back to the generic text without a holder.
QString Holder(qint64 pid)
{
    const QString name = ProcessName(pid);
    if (name.isEmpty())
        return QString();
    return QStringLiteral("%1 (PID %2)").arg(name).arg(pid);
}

// A UUCP-style lock file (LCK..ttyUSB0) names its holder's process id on its first line,
// as text; Qt's own lock files do the same. The holder of the first lock file found: a live
// program ("socat (PID 4711)"), or, for a file nobody holds that is still there, its path
// and what it says.
void HolderFromLockFile(SerialProblem::Facts &facts)
{
    // The folders are tried in order. The first live or stale lock ends the search, and any other
    // result moves on to the next folder.
    const QString name = PortLock::lockFileName(facts.device);
    for (const char *folder : {"/var/lock", "/run/lock", "/var/lock/lockdev", "/var/spool/locks",
                               "/var/spool/uucp", "/etc/locks", "/tmp", "/var/tmp"}) {
        const LockFileHolder lock =
            LockFileHolder::read(QStringLiteral("%1/%2").arg(QLatin1String(folder), name));
        if (lock.kind == LockFileHolder::Kind::Live) {
            facts.holder = lock.description();
            return;
        }
        if (lock.isStale()) {
            facts.staleLock = lock.path;
            facts.staleLockHolder = lock.description();
            return;
        }
    }
}

// Without a lock file: the running program that has the device open, as far as the system
// lets us look into other programs' open files.
QString HolderFromOpenFiles(const QString &device)
{
    // Resolving symlinks lets a by-id path match the fd link targets, which name the real node. A
    // device that does not exist gives an empty path and nothing to search for.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    // This program's own descriptors are skipped, so it never names itself as the holder.
    const qint64 self = getpid();
    // Only numeric entries are processes; names such as "self" fail toLongLong and are skipped.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // System is included because the fd links point at device nodes. Processes of other users
        // give an empty list, which is the limit noted above.
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == target)
                return Holder(pid);
        }
    }
    return QString();
}

// True as soon as any process's command name is exactly "ModemManager".
bool ModemManagerRuns()
{
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && ProcessName(pid) == QLatin1String("ModemManager"))
            return true;
    }
    return false;
}
#endif

} // namespace

SerialProblem::SerialProblem(const Facts &facts)
{
    const QString &device = facts.device;
    // Placeholders used only in the permission remedy when the group or user could not be found.
    const QString group = facts.deviceGroup.isEmpty() ? QStringLiteral("dialout") : facts.deviceGroup;
    const QString user = facts.userName.isEmpty() ? QStringLiteral("<Benutzer>") : facts.userName;
    QString text;
    // The order of the branches decides the case. A pulled USB adapter with ENOENT reads as "nicht
    // vorhanden" even when whileOpen is set.
    if (IsMissing(facts.systemError) || facts.error == QSerialPort::DeviceNotFoundError) {
        m_state = LineState::Disconnected;
        text = QStringLiteral("Gerät %1 nicht vorhanden – Adapter eingesteckt?").arg(device);
    } else if (facts.whileOpen && TcpAddress::isTcpDevice(device)) {
        m_state = LineState::Disconnected;
        text = QStringLiteral("Verbindung zum Geräteserver %1 unterbrochen – Netzwerk und Geräteserver "
                              "prüfen. Die Schnittstelle wird wieder geöffnet, sobald er erreichbar ist.")
                   .arg(device);
    } else if (facts.whileOpen) {
        m_state = LineState::Disconnected;
        text = QStringLiteral("Verbindung zu Gerät %1 unterbrochen – Kabel und Adapter prüfen. Die "
                              "Schnittstelle wird wieder geöffnet, sobald das Gerät zurück ist.")
                   .arg(device);
    } else if (IsDenied(facts.systemError) || (facts.error == QSerialPort::PermissionError &&
                                               facts.systemError != EBUSY && facts.holder.isEmpty())) {
        m_state = LineState::NoPermission;
        text = QStringLiteral("Keine Berechtigung für %1. Benutzer zur Gruppe „%2“ hinzufügen "
                              "(sudo usermod -aG %2 %3) und neu anmelden.")
                   .arg(device, group, user);
    } else if ((facts.systemError == EBUSY || facts.error == QSerialPort::PermissionError) &&
               !facts.staleLock.isEmpty()) {
        m_state = LineState::Busy;
        text =
            QStringLiteral("Gerät %1 ist durch die Sperrdatei %2 gesperrt, die kein laufendes Programm hält "
                           "(%3), und sie lässt sich nicht entfernen. Die Datei löschen; die Schnittstelle "
                           "wird dann von selbst geöffnet.")
                .arg(device, facts.staleLock, facts.staleLockHolder);
    } else if (facts.systemError == EBUSY || facts.error == QSerialPort::PermissionError) {
        m_state = LineState::Busy;
        text = facts.holder.isEmpty()
                   ? QStringLiteral("Gerät %1 ist belegt – ein anderes Programm benutzt es. Das Programm "
                                    "beenden; die Schnittstelle wird dann von selbst geöffnet.")
                         .arg(device)
                   : QStringLiteral("Gerät %1 ist belegt von %2. Das Programm beenden; die Schnittstelle "
                                    "wird dann von selbst geöffnet.")
                         .arg(device, facts.holder);
    } else if (facts.error == QSerialPort::NoError && facts.systemError == 0) {
        m_state = LineState::Open;
        return;
    } else {
        m_state = LineState::Failed;
        text = QStringLiteral("Gerät %1 lässt sich nicht öffnen. Einstellungen der Schnittstelle und "
                              "das Gerät prüfen.")
                   .arg(device);
    }
    // For example, COM3 with /dev/ttyUSB0 missing gives "Schnittstelle COM3: Gerät /dev/ttyUSB0
    // nicht vorhanden – Adapter eingesteckt?".
    m_message = QStringLiteral("Schnittstelle COM%1: %2").arg(facts.comNumber).arg(text);
    // The ModemManager hint is left out for a missing or lost device, because probing does not
    // explain those.
    if (facts.modemManager && device.contains(QLatin1String("ttyACM")) && m_state != LineState::Disconnected)
        m_message += QStringLiteral(" Hinweis: ModemManager prüft neu eingesteckte ttyACM-Geräte einige "
                                    "Sekunden lang; kurz warten oder das Gerät für ModemManager sperren "
                                    "(udev-Regel ENV{ID_MM_DEVICE_IGNORE}=\"1\").");
    // The system's own text always comes last, in parentheses, after passing through
    // germanSystemText.
    if (!facts.systemText.isEmpty())
        m_message += QStringLiteral(" (%1)").arg(germanSystemText(facts.systemText));
}

SerialProblem::Facts SerialProblem::gather(int comNumber, const QString &device,
                                           QSerialPort::SerialPortError error, const QString &systemText,
                                           bool whileOpen)
{
    Facts facts;
    facts.comNumber = comNumber;
    facts.device = device;
    facts.error = error;
    facts.systemText = systemText;
    facts.whileOpen = whileOpen;
    // A device server has no device file to check. A PermissionError here can only mean its lock
    // is held, so it becomes EBUSY and only the lock folders are searched.
    if (TcpAddress::isTcpDevice(device)) {
        // No device file: a device server is held only through its lock.
        if (error == QSerialPort::PermissionError) {
            facts.systemError = EBUSY;
#ifdef Q_OS_LINUX
            HolderFromLockFile(facts);
#endif
        }
        facts.userName = qEnvironmentVariable("USER");
        return facts;
    }
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat info;
    // A failing stat leaves its errno, for example ENOENT, which the constructor reads as a
    // missing device.
    if (::stat(path.constData(), &info) != 0) {
        facts.systemError = errno;
    } else {
        // getgrgid may return null for an unknown gid; deviceGroup then stays empty and the
        // message names "dialout".
        if (const group *g = ::getgrgid(info.st_gid))
            facts.deviceGroup = QString::fromLocal8Bit(g->gr_name);
        // access checks the real user's rights. Passing it while the open still failed with
        // PermissionError means another program holds the device.
        if (::access(path.constData(), R_OK | W_OK) != 0)
            facts.systemError = errno;
        else if (error == QSerialPort::PermissionError)
            facts.systemError = EBUSY; // may open it, yet the open failed: someone else has it
    }
    if (const passwd *pw = ::getpwuid(::getuid()))
        facts.userName = QString::fromLocal8Bit(pw->pw_name);
#endif
#ifdef Q_OS_LINUX
    // Lock files are searched first. The open files of other processes are looked at only when no
    // live or stale lock turned up.
    if (facts.systemError == EBUSY) {
        HolderFromLockFile(facts);
        if (facts.holder.isEmpty() && facts.staleLock.isEmpty())
            facts.holder = HolderFromOpenFiles(device);
    }
    // Only ttyACM devices get the ModemManager check, since the hint applies only to them.
    if (device.contains(QLatin1String("ttyACM")))
        facts.modemManager = ModemManagerRuns();
#endif
    // The USER variable is the fallback when the passwd lookup failed or is not available on this
    // system.
    if (facts.userName.isEmpty())
        facts.userName = qEnvironmentVariable("USER");
    return facts;
}

SerialProblem SerialProblem::probe(int comNumber, const QString &device)
{
    if (TcpAddress::isTcpDevice(device)) {
        // An address that does not parse is reported in full here, before any lock is looked at.
        if (!TcpAddress::parse(device))
            return SerialProblem(LineState::Failed,
                                 QStringLiteral("Schnittstelle COM%1: Die Adresse %2 ist ungültig – "
                                                "tcp://Rechner:Port angeben.")
                                     .arg(comNumber)
                                     .arg(device));
        // A lock held by another process counts as busy. No holder, or a holder that is this
        // program, leaves the default Facts, which give Open.
        const qint64 holder = PortLock::holderProcessId(device);
        Facts facts;
        if (holder > 0 && holder != QCoreApplication::applicationPid())
            facts = gather(comNumber, device, QSerialPort::PermissionError, QString());
        // Needed for the default Facts; gather has already set both fields in the other case.
        facts.comNumber = comNumber;
        facts.device = device;
        return SerialProblem(facts);
    }
    QSerialPort port;
    port.setPortName(device);
    // A successful trial open is closed again at once and reported as Open with no message.
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        Facts facts;
        facts.comNumber = comNumber;
        facts.device = device;
        return SerialProblem(facts);
    }
    // The trial's Qt error and error string go to gather with whileOpen false, because the line
    // was never open.
    return SerialProblem(gather(comNumber, device, port.error(), port.errorString()));
}

QString SerialProblem::stateText(LineState state)
{
    switch (state) {
    case LineState::Open:
        return QStringLiteral("offen");
    case LineState::Disconnected:
        return QStringLiteral("getrennt");
    case LineState::NoPermission:
        return QStringLiteral("keine Berechtigung");
    case LineState::Busy:
        return QStringLiteral("belegt");
    case LineState::Service:
        return QStringLiteral("belegt durch Dienst");
    case LineState::Failed:
        return QStringLiteral("gestört");
    case LineState::Closed:
        break;
    }
    // Closed and any value outside the listed cases both read as "geschlossen".
    return QStringLiteral("geschlossen");
}
