#include "editing/ProgramFileWatch.h"

#include <QFileInfo>

ProgramFileWatch::ProgramFileWatch(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ProgramFileWatch::onSettled);
    // The folder too: a file replaced by rename or deleted and written anew is no longer the
    // one the watch on the file followed.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
}

ProgramFileWatch::Stamp ProgramFileWatch::stampOf(const QString &path)
{
    Stamp stamp;
    QFileInfo info(path);
    info.setCaching(false);
    stamp.exists = info.exists();
    if (!stamp.exists)
        return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified();
    stamp.changed = info.metadataChangeTime();
    return stamp;
}

void ProgramFileWatch::watch(const QString &path)
{
    stop();
    m_path = path;
    m_own = stampOf(path);
    m_told = Stamp{};
    rewatch();
}

void ProgramFileWatch::stop()
{
    m_settle.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path.clear();
    m_own = m_told = Stamp{};
}

void ProgramFileWatch::rewatch()
{
    if (m_path.isEmpty())
        return;
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

void ProgramFileWatch::noteWritten()
{
    if (m_path.isEmpty())
        return;
    m_own = stampOf(m_path);
    m_told = Stamp{};
    rewatch();
}

bool ProgramFileWatch::changedOutside() const
{
    return !m_path.isEmpty() && !(stampOf(m_path) == m_own);
}

void ProgramFileWatch::onSettled()
{
    rewatch();
    const Stamp now = stampOf(m_path);
    if (now == m_own || now == m_told)
        return;
    m_told = now;
    emit changedOnDisk();
}
