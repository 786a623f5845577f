#include "transfer/ReceptionJournal.h"

#include "platform/LockFileHolder.h"
#include "platform/LockOwnerName.h"
#include "transfer/JournalFlushRound.h"
#include "transfer/ReceivedLineList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const QString Suffix = QStringLiteral(".empfang");
// Beside a journal while its reception runs: another process of the program (the service
// beside the window) leaves that journal alone.
const QString LockSuffix = QStringLiteral(".lock");

// The journal of `machine`: "<machine>.empfang", or, while an older journal of that machine
// waits to be rescued, "<machine>.empfang.2" and so on.
QString FreeJournalPath(const QDir &folder, const QString &machine)
{
    QString path = folder.filePath(machine + Suffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(machine + Suffix + QLatin1Char('.') + QString::number(n));
    return path;
}

} // namespace

ReceptionJournal::ReceptionJournal(QObject *parent) : QObject(parent) {}

ReceptionJournal::~ReceptionJournal()
{
    // A reception still running when the program goes keeps its journal, written to the end.
    if (isRunning())
        finish(false);
}

QString ReceptionJournal::defaultFolder()
{
    // A folder of their own: the data folder may also hold programs kept from a failed store.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Empfangsjournal"));
}

void ReceptionJournal::start(const QString &machine, const ReceivedLineList &lines)
{
    if (isRunning())
        finish(false);
    if (m_folder.isEmpty())
        return;
    const QDir folder(m_folder);
    if (!folder.exists() && !QDir().mkpath(m_folder))
        return;
    m_file.setFileName(FreeJournalPath(folder, machine));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return;
    m_lock = std::make_unique<QLockFile>(m_file.fileName() + LockSuffix);
    m_lock->setStaleLockTime(0); // held for as long as the reception runs, however long
    const LockOwnerName lockOwner;
    m_lock->tryLock(0);
    m_lines = &lines;
    m_written = 0;
    m_synced = -1; // the header line is still to be synced
    // The header line: a journal exists from the start of the reception; the next round
    // forces it to the disk with the others.
    writeNew();
    if (!isRunning())
        return;
    if (!m_round)
        m_round = &JournalFlushRound::shared();
    m_round->add(this);
}

void ReceptionJournal::flush()
{
    writeNew();
    sync();
}

void ReceptionJournal::sync()
{
    // Only what was written since the last sync, which may lie rounds back.
    if (!m_file.isOpen() || m_synced == m_written)
        return;
    m_synced = m_written;
    // The file alone: a sync of the whole filesystem would also write out (and charge to
    // this program) whatever other programs have written.
#ifdef Q_OS_WIN
    FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle())));
#elif defined(Q_OS_MACOS)
    ::fsync(m_file.handle());
#else
    ::fdatasync(m_file.handle());
#endif
}

bool ReceptionJournal::writeNew()
{
    if (!isRunning())
        return false;
    const qint64 size = m_lines->byteSize();
    if (size <= m_written)
        return false;
    if (!m_lines->writeTo(m_file, m_written)) {
        giveUp();
        return false;
    }
    m_written = size;
    return true;
}

void ReceptionJournal::finish(bool stored)
{
    if (!isRunning())
        return;
    leaveRound();
    if (stored) {
        m_file.remove();
    } else {
        flush();
        m_file.close();
    }
    m_lines = nullptr;
    m_lock.reset();
}

void ReceptionJournal::giveUp()
{
    // A full disk or a lost folder: the reception goes on without its copy, and the part
    // written is no program of its own.
    leaveRound();
    m_file.remove();
    m_lines = nullptr;
    m_lock.reset();
}

void ReceptionJournal::setFlushRound(JournalFlushRound *round)
{
    m_round = round;
}

void ReceptionJournal::leaveRound()
{
    if (m_round)
        m_round->remove(this);
}

QList<ReceptionJournal::Leftover> ReceptionJournal::leftovers(const QString &folder)
{
    QList<Leftover> leftovers;
    if (folder.isEmpty())
        return leftovers;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + Suffix, QStringLiteral("*") + Suffix + QStringLiteral(".*")},
                      QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (name.endsWith(LockSuffix))
            continue;
        // A journal whose reception runs in a process still alive is no leftover. A lock
        // nobody holds (empty, of an ended process, written on another computer whose home
        // folder this is now) is no running reception.
        LockFileHolder::takeOverStale(dir.filePath(name) + LockSuffix);
        QLockFile running(dir.filePath(name) + LockSuffix);
        running.setStaleLockTime(0);
        // A lock that cannot even be made (a read-only folder) is held by nobody either.
        if (running.tryLock(0))
            running.unlock();
        else if (running.error() == QLockFile::LockFailedError)
            continue;
        Leftover leftover;
        leftover.Path = dir.filePath(name);
        leftover.Machine = name.left(name.lastIndexOf(Suffix));
        QFile file(leftover.Path);
        if (leftover.Machine.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        leftover.Content = file.readAll();
        // A write cut off by a power cut may end in the middle of a line.
        const qsizetype lastLineEnd = leftover.Content.lastIndexOf("\r\n");
        leftover.Content.truncate(lastLineEnd < 0 ? 0 : lastLineEnd + 2);
        leftover.LastWritten = QFileInfo(file).lastModified();
        leftovers << leftover;
    }
    return leftovers;
}
