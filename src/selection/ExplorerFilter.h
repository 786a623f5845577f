#pragma once

#include <QString>

// The rules by which the file selection window lists a file of the chosen folder.
//
// Extension test: the text of the extension field must occur in the file's extension (the end
// of its name from the last "." on, the dot included), capital and small letters counting as
// different, so "nc" admits .nc and .cnc but not .NC. Name test: passed when the name field
// contains "*"; otherwise its text must occur in the whole file name, again case-sensitive.
// An empty field admits every file: an empty extension field also lists files without an
// extension, such as received programs.
bool explorerListsFile(const QString &fileName, const QString &nameFilter, const QString &extensionFilter);

// The order of names in the file selection window: natural, so that numbers in a name
// compare by their value (P2 before P10, O0010 after O9), the rest without regard to case.
// Names that differ only in case or in leading zeros compare by their plain text, so the
// order is total.
bool explorerNameLess(const QString &left, const QString &right);
