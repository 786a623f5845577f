#pragma once

#include <QString>

// The rules by which the file selection window lists a file of the chosen folder.
//
// Extension test: the text of the extension field must occur in the file's extension (the end
// of its name from the last "." on, the dot included), capital and small letters counting as
// different, so "nc" admits .nc and .cnc but not .NC. Name test: passed when the name field
// contains "*"; otherwise its text must occur in the whole file name, again case-sensitive.
// An empty field admits nothing.
bool ExplorerListsFile(const QString &fileName, const QString &nameFilter, const QString &extensionFilter);
