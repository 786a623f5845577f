#pragma once

#include <QString>

// Gives the file `existing` a second name `link` in the same file system, without copying
// its bytes; never replaces a file at `link`. False (with the system's reason in `error`)
// where the file system has no hard links, across file systems, or when `link` is taken.
bool createHardLink(const QString &existing, const QString &link, QString *error = nullptr);
