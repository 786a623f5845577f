#pragma once

#include <QString>

// Renaming a program file in place (the file selection window's list): the new name must be
// a plain file name in the same folder, and no other file may have it.
namespace FileRename {

// Why `newName` cannot become the name of the file `oldName` in `folder` (a German text for
// the operator), or an empty text when it can. The same name is no problem (nothing to do).
QString problem(const QString &folder, const QString &oldName, const QString &newName);

// Renames the file; false with `error` (German) set when it cannot be.
bool rename(const QString &folder, const QString &oldName, const QString &newName, QString *error);

} // namespace FileRename
