#include "transfer/ReceptionState.h"

#include "library/Cp1252.h"

ReceivedLineList::ReceivedLineList() : m_encoder("windows-1252", QStringEncoder::Flag::Stateless) {}

void ReceivedLineList::append(const QString &line)
{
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
