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
    // One pass over the line, since every received line is classified: a program-end mark
    // ("M30", "M17", "M2", "$", "?") anywhere makes it an end line; otherwise one of the
    // address letters makes it a data line.
    const auto at = [&line](qsizetype i) { return i < line.size() ? line.at(i).unicode() : u'\0'; };
    bool data = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        switch (line.at(i).unicode()) {
        case u'$':
        case u'?':
            return ReceivedLineKind::ProgramEnd;
        case u'M':
            if (at(i + 1) == u'2' || (at(i + 1) == u'3' && at(i + 2) == u'0') ||
                (at(i + 1) == u'1' && at(i + 2) == u'7'))
                return ReceivedLineKind::ProgramEnd;
            data = true;
            break;
        case u'N': case u'G': case u'X': case u'Y': case u'Z': case u'K': case u'I':
        case u'J': case u'L': case u'R': case u'S': case u'T':
            data = true;
            break;
        default:
            break;
        }
    }
    return data ? ReceivedLineKind::Data : ReceivedLineKind::Other;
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
