#include "transfer/ReceptionText.h"

#include "library/TextHelpers.h"

#include <array>

namespace {

// Blanks and control characters, as a trim on received text removes them.
bool IsTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString trimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && IsTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void extractDelimited(QString &destination, const QString &text, const QString &startChars,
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
    // Blanks between the start characters and the name are no end: a name that ends at a
    // blank is looked for behind them.
    qsizetype nameStart = 0;
    while (nameStart < rest.size() && rest.at(nameStart) == QLatin1Char(' '))
        ++nameStart;
    const qsizetype length = endText.isEmpty() ? rest.size() : rest.indexOf(endText, nameStart);
    if (lastFound && length > 0)
        destination = trimBlanksAndControls(rest.left(length));
}

namespace {

// What a character means for the classification of a line.
enum LineMark : unsigned char { NoMark = 0, EndMark = 1, MWord = 2, AddressLetter = 4 };

constexpr std::array<unsigned char, 128> LineMarks = [] {
    std::array<unsigned char, 128> marks{};
    marks['$'] = marks['?'] = EndMark;
    marks['M'] = MWord | AddressLetter;
    for (char c : {'N', 'G', 'X', 'Y', 'Z', 'K', 'I', 'J', 'L', 'R', 'S', 'T'})
        marks[static_cast<unsigned char>(c)] = AddressLetter;
    return marks;
}();

} // namespace

ReceivedLineKind classifyReceivedLine(const QString &line)
{
    // One pass over the line, since every received line is classified: a program-end mark
    // ("M30", "M17", "M2", "$", "?") anywhere makes it an end line; otherwise one of the
    // address letters makes it a data line.
    const QChar *chars = line.constData();
    const auto text = [chars](qsizetype i) { return chars[i].unicode(); };
    const qsizetype size = line.size();
    const auto at = [&](qsizetype i) { return i < size ? text(i) : u'\0'; };
    unsigned char seen = NoMark;
    for (qsizetype i = 0; i < size; ++i) {
        if (text(i) >= LineMarks.size())
            continue;
        const unsigned char mark = LineMarks[text(i)];
        if (mark == NoMark)
            continue;
        if (mark & EndMark)
            return ReceivedLineKind::ProgramEnd;
        if ((mark & MWord) && (at(i + 1) == u'2' || (at(i + 1) == u'3' && at(i + 2) == u'0') ||
                               (at(i + 1) == u'1' && at(i + 2) == u'7')))
            return ReceivedLineKind::ProgramEnd;
        seen |= mark;
    }
    return seen & AddressLetter ? ReceivedLineKind::Data : ReceivedLineKind::Other;
}

QString receptionHeaderLine(const QDateTime &now)
{
    return QStringLiteral("{---------------  ") + logTimeStamp(now) + QStringLiteral("  ---------------}");
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c != QLatin1Char('.'))
            return true;
    return false;
}
