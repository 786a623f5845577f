#include "transfer/ReceptionText.h"

#include "library/TextHelpers.h"

namespace {

// Blanks and control characters, as a trim on received text removes them.
bool IsTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString TrimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && IsTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void ExtractDelimited(QString &destination, const QString &text, const QString &startChars,
                      const QString &endText)
{
    if (startChars.isEmpty())
        return;
    QString rest = text;
    bool lastFound = false;
    for (const QChar c : startChars) {
        const qsizetype at = rest.indexOf(c);
        lastFound = at >= 0;
        if (lastFound)
            rest.remove(0, at + 1);
    }
    // Length of the name before the end text; the end text must be there when one is given.
    const qsizetype length = endText.isEmpty() ? rest.size() : rest.indexOf(endText);
    if (lastFound && length > 0)
        destination = TrimBlanksAndControls(rest.left(length));
}

ReceivedLineKind ClassifyReceivedLine(const QString &line)
{
    static const QString endMarks[] = {QStringLiteral("M30"), QStringLiteral("M17"), QStringLiteral("M2"),
                                       QStringLiteral("$"), QStringLiteral("?")};
    for (const QString &mark : endMarks)
        if (line.contains(mark))
            return ReceivedLineKind::ProgramEnd;
    if (ContainsAnyOf(QStringLiteral("NGMXYZKIJLRST"), line))
        return ReceivedLineKind::Data;
    return ReceivedLineKind::Other;
}

QString ReceptionHeaderLine(const QDateTime &now)
{
    return QStringLiteral("{---------------  ") + LogTimeStamp(now) + QStringLiteral("  ---------------}");
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c != QLatin1Char('.'))
            return true;
    return false;
}
