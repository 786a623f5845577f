#include "transfer/ReceptionState.h"

#include "library/Cp1252.h"

#include <algorithm>

ReceivedLineList::ReceivedLineList() : m_encoder("windows-1252", QStringEncoder::Flag::Stateless) {}

void ReceivedLineList::append(const QString &line)
{
    // The block grows in large steps of its own: a long program is received line by line,
    // and small reallocations of a block of megabytes would copy it again and again.
    const qsizetype at = m_content.size();
    const qsizetype needed = at + line.size() + 2;
    if (needed > m_content.capacity())
        m_content.reserve(std::max(needed, std::max<qsizetype>(2 * m_content.capacity(), 64 * 1024)));

    // Code page 1252 differs from Latin-1 only in the characters 0x80 to 0x9F and in what
    // stands for them: a line without those is copied byte for byte.
    m_content.resize(needed);
    char *to = m_content.data() + at;
    bool latin1 = true;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        latin1 &= u <= 0xFF && (u < 0x80 || u >= 0xA0);
        *to++ = char(u);
    }
    if (!latin1) {
        m_content.resize(at);
        m_content.append(m_encoder.encode(line));
        m_content.append("\r\n", 2);
    } else {
        to[0] = '\r';
        to[1] = '\n';
    }
    ++m_count;
}

void ReceivedLineList::clear()
{
    m_content = QByteArray();
    m_count = 0;
}

QStringList ReceivedLineList::lines() const
{
    QStringList result = Cp1252::Decode(m_content).split(QStringLiteral("\r\n"));
    result.removeLast(); // the text ends with a line end
    return result;
}
