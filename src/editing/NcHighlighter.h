#pragma once

#include <QStringView>

#include <vector>

// What a piece of an NC line is, for the editor's colours.
enum class NcTokenKind {
    BlockNumber,   // the N-word: N0010
    Address,       // an address letter before its value: the G of G01
    Value,         // the value of an address: the 01 of G01
    Comment,       // (in parentheses) or behind ";"
    PercentLine,   // a line that starts with "%"
    ProgramNumber, // the O-word: O1000
    ProgramEnd,    // M30, M02, M2, M17
};

struct NcTokenSpan
{
    int start = 0;
    int length = 0;
    NcTokenKind kind = NcTokenKind::Value;
    bool operator==(const NcTokenSpan &) const = default;
};

// Splits one NC line into the pieces the editor colours. Pure text work without a window,
// so the editor asks it only for the lines it paints. Spans come in order and do not
// overlap; text that is none of the kinds (blanks, unknown signs) has no span.
class NcHighlighter
{
public:
    static std::vector<NcTokenSpan> spans(QStringView line);
};
