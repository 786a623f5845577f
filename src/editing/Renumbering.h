#pragma once

#include "versions/VersionKeeping.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class TextDocument;
struct MachineProfile;

// The five settings that lay out renewed block numbers.
struct RenumberLayout
{
    int LineStart = 10;
    int LineStep = 10;
    int LineSize = 4;
    bool LineFill = true;
    int LineSpace = 1;

    static RenumberLayout fromProfile(const MachineProfile &profile);
};

// Renews the block numbers of a program held as code page 1252 bytes (lines end at Cr Lf,
// Lf or Cr). Every line is trimmed of characters of code 32 and below at both ends; a line
// that then starts with a capital "N" gets "N" + the next number + the blanks + the rest of
// its block. The old N-word is the "N" and the digits right behind it, whatever follows:
// "N10G1 X5" and "N10<tab>G1 X5" both become "N0010 G1 X5", so no word of the block is ever
// lost. The numbering runs on across lines without an N-word. The result has Cr Lf after
// every line, the last one included.
QByteArray renumberProgram(const QByteArray &program, const RenumberLayout &layout);

// The same rule on the editor's text, line by line, as one undo step: only the lines that
// change are touched. Returns whether any line changed.
bool renumberDocument(TextDocument &document, const RenumberLayout &layout);

// Reads the file, renumbers it and writes it back atomically. On failure returns false and
// sets `error` to a message for the user; the file is then left as it was. A read that fails
// part-way writes nothing. With `keeping` enabled, the program as it was is kept as a
// version first.
bool renumberFile(const QString &path, const RenumberLayout &layout, QString *error,
                  const VersionKeeping &keeping = {});
// The same, reading the program from `in` (open for reading) and writing it to `path`.
bool renumberFile(QIODevice &in, const QString &path, const RenumberLayout &layout, QString *error,
                  const VersionKeeping &keeping = {});
