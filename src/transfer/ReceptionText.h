#pragma once

#include <QDateTime>
#include <QString>

// Text routines of the receive path: finding names in a received line, telling what kind of
// line it is, and checking a requested program name.

// Looks for a name in `text`: each character of `startChars` is searched in turn and the
// text up to and including it is dropped (a missing character is skipped); the name is what
// remains up to the first `endText` (to the end when `endText` is empty), without blanks and
// control characters at either end. `destination` changes only when the last start character
// and the end text were found and something stands before the end text.
void extractDelimited(QString &destination, const QString &text, const QString &startChars,
                      const QString &endText);

// The text without blanks and control characters at either end.
QString trimBlanksAndControls(const QString &text);

enum class ReceivedLineKind {
    ProgramEnd, // contains "M30", "M17", "M2", "$" or "?"
    Data,       // otherwise contains one of N G M X Y Z K I J L R S T
    Other,      // anything else, such as "%" or digits only
};

ReceivedLineKind classifyReceivedLine(const QString &line);

// The first line of every received program: "{---------------  " + time stamp + "  ---------------}".
QString receptionHeaderLine(const QDateTime &now);

// Yes when `name` names a file directly inside a folder: not empty, no "\", "/" or ":", and
// not made of dots only.
bool isPlainFileName(const QString &name);
