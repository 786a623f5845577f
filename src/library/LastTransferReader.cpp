/*
 * Caches the last transfer of each logbook path and hands it out again while the file's size and
 * modification time are unchanged. A miss reads the file's tail through read, which widens the
 * window fourfold from tailBytes until one of three things happens: lastTransferInLogbook reports
 * a complete result, the file's start is reached, or maxBytes have been read.
 */
#include "library/LastTransferReader.h"

#include "library/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

LastTransferReader::LastTransferReader(qint64 tailBytes, qint64 maxBytes)
    : m_tailBytes(qMax<qint64>(1, tailBytes)), m_maxBytes(qMax(tailBytes, maxBytes))
{
}

LastTransfer LastTransferReader::lastTransfer(const QString &path)
{
    if (path.isEmpty())
        return LastTransfer();
    const QFileInfo info(path);
    if (!info.isFile()) {
        // A path that is missing or is not a plain file drops its cached entry.
        m_entries.remove(path);
        return LastTransfer();
    }
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const auto known = m_entries.constFind(path);
    if (known != m_entries.constEnd() && known->size == size && known->modified == modified)
        return known->transfer;
    Entry entry;
    entry.size = size;
    entry.modified = modified;
    entry.transfer = read(path, size);
    m_entries.insert(path, entry);
    return entry.transfer;
}

void LastTransferReader::keepOnly(const QStringList &paths)
{
    const QSet<QString> kept(paths.cbegin(), paths.cend());
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_entries.erase(it);
}

LastTransfer LastTransferReader::read(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LastTransfer();
    ++m_readCount;
    LastTransfer found;
    // With the defaults the windows are 64 KiB, 256 KiB and then 1 MiB; capping at maxBytes ends
    // the loop on that last pass.
    for (qint64 window = m_tailBytes;; window *= 4) {
        window = qMin(window, m_maxBytes);
        const qint64 start = qMax<qint64>(0, size - window);
        // One byte more in front: a window that begins right after a line end begins with
        // a whole line, any other with the end of one, which is dropped.
        const qint64 from = qMax<qint64>(0, start - 1);
        if (!file.seek(from))
            return found;
        QByteArray bytes = file.read(size - from);
        if (start > 0) {
            const qsizetype lineEnd = bytes.indexOf('\n');
            // A window with no line end at all is a single partial line and is dropped entirely.
            bytes.remove(0, lineEnd < 0 ? bytes.size() : lineEnd + 1);
        }
        QString text = Cp1252::decode(bytes);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        bool complete = false;
        found = lastTransferInLogbook(text.split(QLatin1Char('\n')), &complete);
        if (complete || start == 0 || window >= m_maxBytes)
            return found;
    }
}
