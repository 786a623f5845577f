#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <memory>

class QIODevice;
class QTemporaryFile;

// The lines of one reception as they go into the file: code page 1252 bytes, each line
// followed by Cr Lf. Kept in blocks of BlockSize that are filled one after the other, so
// that a large program costs little more memory than its own size and is never copied
// while it grows. Beyond MemoryLimit the full blocks go to a spill file on the disk (in the
// spill folder), so that a reception of any size is held in bounded memory; should the
// spill file fail, the bytes stay in memory rather than being lost.
class ReceivedLineList
{
public:
    static constexpr qsizetype BlockSize = 1024 * 1024;
    static constexpr qsizetype MemoryLimit = 8 * BlockSize;

    ReceivedLineList();
    ~ReceivedLineList();
    ReceivedLineList(const ReceivedLineList &) = delete;
    ReceivedLineList &operator=(const ReceivedLineList &) = delete;

    // Where the bytes beyond MemoryLimit go; empty: the system's temporary folder.
    void setSpillFolder(const QString &folder) { m_spillFolder = folder; }

    void append(const QString &line);
    void clear();
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The number of bytes of the file.
    qint64 byteSize() const;
    // Bytes held in memory (the rest lies in the spill file).
    qint64 bytesInMemory() const;

    // Writes the bytes of the file from `offset` on to `device`. False when a write failed
    // or the spill file could not be read back.
    bool writeTo(QIODevice &device, qint64 offset = 0) const;

    QByteArray fileContent() const; // every byte, for small receptions and tests
    QStringList lines() const;      // decoded, one entry per line

private:
    void spillFullBlocks();

    QList<QByteArray> m_blocks; // the bytes after the spilled ones
    qint64 m_spilled = 0;       // bytes in the spill file, before the blocks
    std::unique_ptr<QTemporaryFile> m_spillFile;
    QString m_spillFolder;
    qsizetype m_count = 0;
    QStringEncoder m_encoder;
};
