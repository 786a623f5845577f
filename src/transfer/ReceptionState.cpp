#include "transfer/ReceptionState.h"

#include "library/Cp1252.h"

ReceivedLineList::ReceivedLineList() : m_encoder("windows-1252", QStringEncoder::Flag::Stateless) {}

namespace {

// Code page 1252 differs from Latin-1 only in the characters 0x80 to 0x9F and in what
// stands for them; a line without those converts the fast way.
bool IsLatin1Compatible(const QString &line)
{
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u > 0xFF || (u >= 0x80 && u < 0xA0))
            return false;
    }
    return true;
}

} // namespace

void ReceivedLineList::append(const QString &line)
{
    if (IsLatin1Compatible(line))
        m_content.append(line.toLatin1());
    else
        m_content.append(m_encoder.encode(line));
    m_content.append("\r\n", 2);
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
