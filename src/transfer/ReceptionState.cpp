#include "transfer/ReceptionState.h"

#include "library/Cp1252.h"

void ReceivedLineList::append(const QByteArray &line)
{
    m_content.append(line);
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
