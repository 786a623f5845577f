#pragma once

#include <QByteArray>
#include <QString>

struct MachineProfile;

// The five settings that lay out renewed block numbers.
struct RenumberLayout
{
    int LineStart = 10;
    int LineStep = 10;
    int LineSize = 4;
    bool LineFill = true;
    int LineSpace = 1;

    static RenumberLayout FromProfile(const MachineProfile &profile);
};

// Renews the block numbers of a program held as code page 1252 bytes (lines end at Cr Lf,
// Lf or Cr). Every line is trimmed of characters of code 32 and below at both ends; a line
// that then starts with a capital "N" gets "N" + the next number + the blanks + the rest of
// its block, where the old N-word ends at its first blank, or, in a compact block such as
// "N10G1X5", after its digits. The numbering runs on across lines without an N-word.
// The result has Cr Lf after every line, the last one included.
QByteArray RenumberProgram(const QByteArray &program, const RenumberLayout &layout);

// Reads the file, renumbers it and writes it back atomically. On failure returns false and
// sets `error` to a message for the user; the file is then left as it was.
bool RenumberFile(const QString &path, const RenumberLayout &layout, QString *error);
