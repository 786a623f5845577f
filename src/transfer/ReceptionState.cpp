#include "transfer/ReceptionState.h"

#include "library/Cp1252.h"

#include <algorithm>

ReceivedLineList::ReceivedLineList() : m_encoder("windows-1252", QStringEncoder::Flag::Stateless) {}

void ReceivedLineList::append(const QString &line)
{
    const qsizetype needed = line.size() + 2; // at most: a line without 0x80 to 0x9F
    if (m_blocks.isEmpty() || m_blocks.last().capacity() - m_blocks.last().size() < needed) {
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

void ReceivedLineList::clear()
{
    m_blocks.clear();
    m_count = 0;
}

QByteArray ReceivedLineList::fileContent() const
{
    QByteArray content;
    qsizetype size = 0;
    for (const QByteArray &block : m_blocks)
        size += block.size();
    content.reserve(size);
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
