#include "transfer/ReceivedLineList.h"

#include "library/Cp1252.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

ReceivedLineList::ReceivedLineList() : m_encoder("windows-1252", QStringEncoder::Flag::Stateless) {}

ReceivedLineList::~ReceivedLineList() = default;

void ReceivedLineList::append(const QString &line)
{
    const qsizetype needed = line.size() + 2; // at most: a line without 0x80 to 0x9F
    if (m_blocks.isEmpty() || m_blocks.last().capacity() - m_blocks.last().size() < needed) {
        if (m_blocks.size() * BlockSize >= MemoryLimit)
            spillFullBlocks();
        m_blocks.append(QByteArray());
        m_blocks.last().reserve(std::max(needed, BlockSize));
    }
    QByteArray &block = m_blocks.last();
    const qsizetype at = block.size();

    // Code page 1252 differs from Latin-1 only in the characters 0x80 to 0x9F and in what
    // stands for them: a line without those is copied byte for byte.
    block.resize(at + needed);
    char *to = block.data() + at;
    const auto *from = reinterpret_cast<const char16_t *>(line.constData());
    const qsizetype size = line.size();
    unsigned outside = 0; // set when a character is above 0xFF or in 0x80 to 0x9F
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = from[i];
        outside |= (u > 0xFF) | (char16_t(u - 0x80) < 0x20);
        to[i] = char(u);
    }
    if (outside) {
        // Each character is one byte in code page 1252, or replaced by one.
        const QByteArray encoded = m_encoder.encode(line);
        block.resize(at);
        block.append(encoded);
        block.append("\r\n", 2);
    } else {
        to[size] = '\r';
        to[size + 1] = '\n';
    }
    ++m_count;
}

// The full blocks go to the end of the spill file and leave memory. A spill file that
// cannot be made or written keeps them in memory: nothing received is given up for memory.
void ReceivedLineList::spillFullBlocks()
{
    if (!m_spillFile) {
        const QString folder = m_spillFolder.isEmpty() ? QDir::tempPath() : m_spillFolder;
        auto file =
            std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".empfang-XXXXXX.tmp")));
        if (!file->open())
            return;
        m_spillFile = std::move(file);
    }
    qint64 written = 0;
    qsizetype blocks = 0;
    if (!m_spillFile->seek(m_spilled))
        return;
    for (const QByteArray &block : std::as_const(m_blocks)) {
        if (m_spillFile->write(block) != block.size())
            break;
        written += block.size();
        ++blocks;
    }
    if (!m_spillFile->flush()) {
        // What may not have reached the file is still in memory: the file's end is taken
        // as it was.
        return;
    }
    m_spilled += written;
    m_blocks.remove(0, blocks);
}

void ReceivedLineList::clear()
{
    m_blocks.clear();
    m_spillFile.reset();
    m_spilled = 0;
    m_count = 0;
}

qint64 ReceivedLineList::byteSize() const
{
    return m_spilled + bytesInMemory();
}

qint64 ReceivedLineList::bytesInMemory() const
{
    qint64 size = 0;
    for (const QByteArray &block : m_blocks)
        size += block.size();
    return size;
}

bool ReceivedLineList::writeTo(QIODevice &device, qint64 offset) const
{
    // First what lies in the spill file, read back block by block.
    if (offset < m_spilled) {
        if (!m_spillFile->seek(offset))
            return false;
        QByteArray buffer;
        while (offset < m_spilled) {
            buffer.resize(qMin<qint64>(BlockSize, m_spilled - offset));
            const qint64 read = m_spillFile->read(buffer.data(), buffer.size());
            if (read <= 0)
                return false;
            if (device.write(buffer.constData(), read) != read)
                return false;
            offset += read;
        }
    }
    qint64 blockStart = m_spilled;
    for (const QByteArray &block : m_blocks) {
        const qint64 end = blockStart + block.size();
        if (end > offset) {
            const qint64 from = offset - blockStart;
            const qint64 size = block.size() - from;
            if (device.write(block.constData() + from, size) != size)
                return false;
            offset = end;
        }
        blockStart = end;
    }
    return true;
}

QByteArray ReceivedLineList::fileContent() const
{
    QByteArray content;
    content.reserve(byteSize());
    if (m_spilled > 0 && m_spillFile->seek(0))
        content = m_spillFile->read(m_spilled);
    for (const QByteArray &block : m_blocks)
        content.append(block);
    return content;
}

QStringList ReceivedLineList::lines() const
{
    QStringList result = Cp1252::decode(fileContent()).split(QStringLiteral("\r\n"));
    result.removeLast(); // the text ends with a line end
    return result;
}
