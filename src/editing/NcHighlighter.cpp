#include "editing/NcHighlighter.h"

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsValueStart(QChar c)
{
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
}

bool IsValueChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('.');
}

// M30, M02, M2 and M17 end a program or subprogram; leading zeros do not matter.
bool IsProgramEnd(QChar letter, QStringView value)
{
    if (letter.toUpper() != QLatin1Char('M'))
        return false;
    int number = 0;
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - '0');
        if (number > 99)
            return false;
    }
    return !value.isEmpty() && (number == 2 || number == 17 || number == 30);
}

} // namespace

std::vector<NcTokenSpan> NcHighlighter::spans(QStringView line)
{
    std::vector<NcTokenSpan> result;
    const int size = static_cast<int>(line.size());
    int at = 0;
    while (at < size && IsBlank(line[at]))
        ++at;
    if (at < size && line[at] == QLatin1Char('%')) {
        result.push_back({at, size - at, NcTokenKind::PercentLine});
        return result;
    }
    while (at < size) {
        const QChar c = line[at];
        if (c == QLatin1Char('(')) {
            const qsizetype close = line.indexOf(QLatin1Char(')'), at);
            const int end = close < 0 ? size : static_cast<int>(close) + 1;
            result.push_back({at, end - at, NcTokenKind::Comment});
            at = end;
            continue;
        }
        if (c == QLatin1Char(';')) {
            result.push_back({at, size - at, NcTokenKind::Comment});
            break;
        }
        if (c.isLetter() && c.unicode() < 128 && at + 1 < size && IsValueStart(line[at + 1])) {
            int end = at + 2;
            while (end < size && IsValueChar(line[end]))
                ++end;
            const QChar letter = c.toUpper();
            const QStringView value = line.mid(at + 1, end - at - 1);
            if (letter == QLatin1Char('N'))
                result.push_back({at, end - at, NcTokenKind::BlockNumber});
            else if (letter == QLatin1Char('O'))
                result.push_back({at, end - at, NcTokenKind::ProgramNumber});
            else if (IsProgramEnd(letter, value))
                result.push_back({at, end - at, NcTokenKind::ProgramEnd});
            else {
                result.push_back({at, 1, NcTokenKind::Address});
                result.push_back({at + 1, end - at - 1, NcTokenKind::Value});
            }
            at = end;
            continue;
        }
        // A word of letters (a cycle name, GOTO): no address, skipped as a whole.
        if (c.isLetter()) {
            while (at < size && line[at].isLetter())
                ++at;
            continue;
        }
        ++at;
    }
    return result;
}
