#include "versions/SentProgramRecord.h"

#include "library/MachineProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QByteArray Heading = "# Wendrix: zuletzt gesendete Programme (gesendet, Größe, geändert, SHA-1, Datei)";

// The same program whatever way its path is written; on Windows without regard to case.
QString Key(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_WIN
    return absolute.toCaseFolded();
#else
    return absolute;
#endif
}

QDateTime Modified(const QFileInfo &info)
{
    return info.lastModified().toUTC();
}

} // namespace

SentProgramRecord::SentProgramRecord(const QString &file)
{
    setFile(file);
}

QString SentProgramRecord::fileFor(const MachineProfile &profile)
{
    if (profile.LogPath.isEmpty() || profile.MachineName.isEmpty())
        return QString();
    return QDir(profile.LogPath).filePath(profile.MachineName + QStringLiteral(" gesendet.txt"));
}

void SentProgramRecord::setFile(const QString &file)
{
    if (file == m_file && m_fileSize >= 0)
        return;
    m_file = file;
    m_fileSize = -1;
    m_fileModified = QDateTime();
    m_entries.clear();
    reload();
}

void SentProgramRecord::reload()
{
    if (m_file.isEmpty())
        return;
    const QFileInfo info(m_file);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = Modified(info);
    if (size == m_fileSize && modified == m_fileModified)
        return;
    m_fileSize = size;
    m_fileModified = modified;
    m_entries.clear();
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 5)
            continue;
        Entry entry;
        entry.Sent = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
        entry.Size = fields[1].toLongLong();
        entry.Modified = QDateTime::fromMSecsSinceEpoch(fields[2].toLongLong(), Qt::UTC);
        entry.Hash = QByteArray::fromHex(fields[3]);
        entry.Path = QString::fromUtf8(fields.mid(4).join('\t'));
        if (!entry.Sent.isValid() || entry.Path.isEmpty())
            continue;
        m_entries.insert(Key(entry.Path), entry);
    }
}

bool SentProgramRecord::noteSent(const QString &programPath, const QDateTime &when, QString *error)
{
    const QFileInfo info(programPath);
    Entry entry;
    entry.Path = QDir::cleanPath(info.absoluteFilePath());
    entry.Size = info.size();
    entry.Modified = Modified(info);
    entry.Hash = hashOf(programPath, entry.Size, entry.Modified);
    entry.Sent = when;
    if (entry.Hash.isEmpty() || !info.isFile()) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.")
                         .arg(QDir::toNativeSeparators(programPath));
        return false;
    }
    reload(); // what another process noted stays
    m_entries.insert(Key(programPath), entry);
    if (m_entries.size() > MaxEntries) {
        QList<Entry> entries = m_entries.values();
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.Sent > b.Sent; });
        m_entries.clear();
        for (int i = 0; i < MaxEntries; ++i)
            m_entries.insert(Key(entries.at(i).Path), entries.at(i));
    }
    if (!write(error))
        return false;
    const QFileInfo written(m_file);
    m_fileSize = written.size();
    m_fileModified = Modified(written);
    return true;
}

bool SentProgramRecord::write(QString *error) const
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden (%2).")
                         .arg(QDir::toNativeSeparators(m_file), reason);
        return false;
    };
    if (m_file.isEmpty())
        return fail(QStringLiteral("kein Protokollordner"));
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QList<Entry> entries = m_entries.values();
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.Sent < b.Sent; });
    QByteArray text = Heading + "\r\n";
    for (const Entry &entry : entries) {
        text += entry.Sent.toString(Qt::ISODateWithMs).toLatin1() + '\t' + QByteArray::number(entry.Size) +
                '\t' + QByteArray::number(entry.Modified.toMSecsSinceEpoch()) + '\t' + entry.Hash.toHex() +
                '\t' + entry.Path.toUtf8() + "\r\n";
    }
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

std::optional<SentProgramRecord::Entry> SentProgramRecord::entry(const QString &programPath) const
{
    const auto it = m_entries.constFind(Key(programPath));
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

std::optional<SentProgramRecord::Entry> SentProgramRecord::lastSent() const
{
    const Entry *last = nullptr;
    for (const Entry &entry : m_entries)
        if (!last || entry.Sent > last->Sent)
            last = &entry;
    return last ? std::optional<Entry>(*last) : std::nullopt;
}

SentProgramRecord::State SentProgramRecord::stateOf(const QString &programPath)
{
    const QFileInfo info(programPath);
    return stateOf(programPath, info.exists() ? info.size() : -1, Modified(info));
}

SentProgramRecord::State SentProgramRecord::stateOf(const QString &programPath, qint64 size,
                                                    const QDateTime &modified)
{
    const auto it = m_entries.constFind(Key(programPath));
    if (it == m_entries.cend())
        return State::NotSent;
    if (size < 0)
        return State::Missing;
    if (size != it->Size)
        return State::Changed;
    const QDateTime changed = modified.toUTC();
    if (changed == it->Modified)
        return State::Unchanged;
    const QByteArray hash = hashOf(programPath, size, changed);
    return hash == it->Hash ? State::Unchanged : State::Changed;
}

QByteArray SentProgramRecord::hashOf(const QString &path, qint64 size, const QDateTime &modified)
{
    const QString key = Key(path);
    const auto it = m_hashes.constFind(key);
    if (it != m_hashes.cend() && it->size == size && it->modified == modified)
        return it->hash;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    ++m_hashCount;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return QByteArray();
    const QByteArray result = hash.result();
    m_hashes.insert(key, Hashed{size, modified, result});
    return result;
}
