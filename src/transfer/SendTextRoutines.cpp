#include "transfer/SendTextRoutines.h"

namespace {

// The delimiter positions of a line, counted from 1 as the machine formats count them;
// 0 stands for "not found".
struct Delimiters
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool found() const { return start > 0 && end > start; }
};

qsizetype PositionOf(QChar c, const QString &text)
{
    return text.indexOf(c) + 1;
}

Delimiters FindDelimiters(const QString &line, const QString &start, const QString &end)
{
    Delimiters d;
    if (start.isEmpty())
        return d;
    // Each start character is looked for behind the one before: the part up to a found
    // character is blotted out so that later searches only see what follows it.
    QString copy = line;
    bool allFound = true;
    for (const QChar c : start) {
        d.start = PositionOf(c, copy);
        allFound = allFound && d.start > 0;
        if (allFound)
            copy.replace(0, d.start, QString(d.start, QChar(0xA7)));
    }
    if (end.isEmpty()) {
        d.end = copy.size() + 1;
    } else {
        for (const QChar c : end) {
            d.end = PositionOf(c, copy);
            if (d.end > 0)
                break;
        }
    }
    return d;
}

} // namespace

bool hasDelimitedText(const QString &line, const QString &start, const QString &end)
{
    return FindDelimiters(line, start, end).found();
}

QString replaceDelimitedText(const QString &line, const QString &newText, const QString &start,
                             const QString &end)
{
    const Delimiters d = FindDelimiters(line, start, end);
    if (!d.found())
        return line;
    // Positions count from 1: the text between them starts at index `start`.
    QString result = line;
    result.replace(d.start, d.end - d.start - 1, newText);
    return result;
}

QString extensionNumberLine(const QString &fileName, const QString &line)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return line;
    const QString number = (QStringLiteral("    ") + fileName.mid(dot + 2)).right(4);
    return line.left(4) + number;
}

QString sendNumberText(const QString &sendName, bool dropForLetterO)
{
    // Blanks and control characters go at both ends (not other white space such as the
    // no-break space, which is a character of the code page like any other).
    QString text = sendName;
    while (!text.isEmpty() && text.front() <= QLatin1Char(' '))
        text.remove(0, 1);
    while (!text.isEmpty() && text.back() <= QLatin1Char(' '))
        text.chop(1);
    if (sendName.contains(QLatin1Char('%')))
        text.remove(0, 1);
    if (dropForLetterO && sendName.contains(QLatin1Char('O')))
        text.remove(0, 1);
    return text;
}

bool endsProgramWhenSent(const QString &line)
{
    // The first occurrence decides: a line that begins with "M30" does not count through
    // "M30", even when it appears again later in the line.
    return line.indexOf(QLatin1String("M30")) > 0 || line.indexOf(QLatin1String("M02")) > 0;
}

bool isFollowOnStart(bool programEndSent, const QString &line)
{
    return programEndSent && line.startsWith(QLatin1Char('%')) && line.size() > 1;
}

QString sentLineDescription(qint64 lineNumber, const QString &line)
{
    const QString where = QStringLiteral("Zeile %1").arg(lineNumber);
    qsizetype at = 0;
    while (at < line.size() && line.at(at) == QLatin1Char(' '))
        ++at;
    if (at >= line.size() || (line.at(at) != QLatin1Char('N') && line.at(at) != QLatin1Char('n')))
        return where;
    qsizetype end = at + 1;
    while (end < line.size() && line.at(end).isDigit() && line.at(end).unicode() < 128)
        ++end;
    if (end == at + 1)
        return where;
    return where + QStringLiteral(" (") + line.mid(at, end - at) + QLatin1Char(')');
}
