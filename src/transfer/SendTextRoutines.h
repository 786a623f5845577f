#pragma once

#include <QString>

// Text routines that fit a program's first lines to what the machine expects: the program
// number between its delimiters, the number taken from the file's extension, and the tests
// the send loop makes on each line.

// Yes when `line` holds a text delimited by the characters `start` (each found after the
// one before) and one of the characters `end` (the first of them that occurs decides; an
// empty `end` delimits at the end of the line). An empty `start` never matches.
bool hasDelimitedText(const QString &line, const QString &start, const QString &end);

// The text strictly between the delimiters of hasDelimitedText replaced by `newText`; the
// line unchanged when it has no such text.
QString replaceDelimitedText(const QString &line, const QString &newText, const QString &start,
                             const QString &end);

// The first four characters of `line` followed by the last four characters of four blanks
// and the file name's extension without its first letter ("WELLE.P0815", "%PM 0001" gives
// "%PM 0815"); the line unchanged when the file name has no point.
QString extensionNumberLine(const QString &fileName, const QString &line);

// The program number that replaces the one in the start line: `sendName` without blanks and
// control characters at either end, less its first character when it holds "%", and less one
// more when it holds "O" ("%*" gives "*", "O4711" gives "4711"). With `dropForLetterO`
// false the last step is left out: the text as it stands between the two replacements of
// the start line's number.
QString sendNumberText(const QString &sendName, bool dropForLetterO = true);

// Yes when the line ends a program for the send loop: its first "M30", or else its first
// "M02", begins at the second character or later.
bool endsProgramWhenSent(const QString &line);

// Yes when the line starts a further program of the same file: a program end has been sent
// and the line is "%" followed by at least one more character.
bool isFollowOnStart(bool programEndSent, const QString &line);

// How the logbook names a line that went to the machine, so that the operator can go on
// from there: "Zeile 7 (N70)" with the block number the line begins with (after blanks),
// "Zeile 7" without one.
QString sentLineDescription(qint64 lineNumber, const QString &line);
