#pragma once

#include "library/LastTransfer.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// Finds the last transfer in logbook files, reading only their ends: logbooks grow without
// limit, and an overview asks for every machine's once a second. What a file gave is kept
// and handed out again as long as its size and time of change stay the same.
class LastTransferReader
{
public:
    // Bytes read from a file's end at first; more (up to `maxBytes`) only when those hold no
    // whole transfer.
    static constexpr qint64 DefaultTailBytes = 64 * 1024;
    static constexpr qint64 DefaultMaxBytes = 1024 * 1024;

    explicit LastTransferReader(qint64 tailBytes = DefaultTailBytes, qint64 maxBytes = DefaultMaxBytes);

    // The last transfer in the logbook `path`; none when the file is missing or unreadable.
    LastTransfer lastTransfer(const QString &path);

    // Forgets the files not named in `paths` (machines that left the list).
    void keepOnly(const QStringList &paths);

    // How many times a file was read, for tests of the cache.
    int readCount() const { return m_readCount; }

private:
    struct Entry
    {
        qint64 size = -1;
        QDateTime modified;
        LastTransfer transfer;
    };

    LastTransfer read(const QString &path, qint64 size);

    qint64 m_tailBytes;
    qint64 m_maxBytes;
    QHash<QString, Entry> m_entries;
    int m_readCount = 0;
};
