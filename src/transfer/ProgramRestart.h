#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program restarted at a block ("Senden ab Satz"): the program's head goes out as for the
// whole program, then a header that brings the machine into the state the program had at
// the restart line (see RestartHeader), then the file from that line on.
//
// The operator names the restart line by its block number ("N120" or "120": the first line
// whose block number it is; in a plain-language program the number it starts with) or by a
// text (the first line holding it, in any letter case).
struct ProgramRestart
{
    enum class Result {
        Found,
        NotFound,   // no line is the block or holds the text
        Unreadable, // the file could not be read; `error` says why
    };

    Result result = Result::NotFound;
    QString point;         // as the operator named it, trimmed
    bool byNumber = false; // the point is a block number
    qint64 line = 0;       // the restart line in the file, from 1 as the editor counts
    QString lineText;
    QString block;      // the restart line's block number as written ("N120"), if it has one
    QStringList header; // gathered from the lines before; the operator may change it
    bool plainLanguage = false;
    QString error;

    // Why there is no restart, for the operator: "Satz N120 nicht gefunden".
    QString message() const;
    // The restart line for the operator: "Satz N120 (Zeile 57)", or "Zeile 57 ("BOHRER")"
    // for a line found by its text that has no block number.
    QString place() const;
    // The logbook's account of the restart:
    // "Neustart ab Satz N120 (Zeile 57), Kopf: G21 G17 G90 G54 | T5 M6 | S1200 M3".
    QString logbookText() const;
};

// Looks for the restart point `point` in a program's bytes (code page 1252, lines split as
// the send splits them) and gathers the header from the lines before it.
ProgramRestart findProgramRestart(const QByteArray &program, const QString &point);
// The same for the file at `path`.
ProgramRestart findProgramRestartInFile(const QString &path, const QString &point);
