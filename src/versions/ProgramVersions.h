#pragma once

#include "versions/VersionKeeping.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The versions of the program files in a folder: the contents that Wendrix replaced, each a
// plain file that a user finds in a file manager, as
//     <folder>/Versionen/<program>/<YYYY-MM-DD_HH-MM-SS> <origin>
// The time is when that content was written, the origin how it came ("empfangen",
// "gespeichert", ...). A version is written under a hidden name and then renamed, never over
// a file (a second version of the same second gets " (2)", ...). Where the file system allows,
// a version is a second name of the replaced file (a hard link), so keeping it costs neither
// time nor room; elsewhere it is a copy.
namespace ProgramVersions {

inline const QString FolderName = QStringLiteral("Versionen");

// How the content of a version came into the program file.
inline const QString Received = QStringLiteral("empfangen");
inline const QString Saved = QStringLiteral("gespeichert");
inline const QString Renumbered = QStringLiteral("umnummeriert");
inline const QString Restored = QStringLiteral("wiederhergestellt");
// Written by something else than Wendrix (copied in, changed by another program).
inline const QString Outside = QStringLiteral("extern");

constexpr int DefaultDays = 90;
constexpr int DefaultAtLeast = 10;

struct Version
{
    QString Path;
    QDateTime Time;
    QString Origin;
};

// The folder that holds the versions of the program at `programPath`.
QString folderOf(const QString &programPath);

// The versions of the program, newest first.
QList<Version> list(const QString &programPath);

struct KeepResult
{
    bool Ok = true;    // the content is safe as a version (or there was nothing to keep)
    bool Kept = false; // a new version was written
    QString Path;      // the version that holds the content: the new one or an equal newest one
    QString Error;     // why it could not be kept (German)
};
// Keeps the present content of `programPath` as a version, unless the newest version holds
// the same bytes; then drops the versions beyond the limit. A program that is not there
// needs no version.
KeepResult keep(const QString &programPath, const VersionKeeping &keeping);

// How the content now in the program file came (Outside when Wendrix did not write it).
QString presentOrigin(const QString &programPath);
// Notes how the content now in the program file came, for the version it may become.
void noteOrigin(const QString &programPath, const QString &origin);

// Removes the versions beyond the limit: older than `days` days (0: none is too old) and not
// among the newest `atLeast`. Returns how many were removed.
int prune(const QString &programPath, int days, int atLeast, const QDateTime &now);

// Puts the content of `versionPath` back into the program file; the present content becomes
// a version first (`keeping` with the origin Restored). False with a German `error` when the
// program file was left as it was.
bool restore(const QString &versionPath, const QString &programPath, const VersionKeeping &keeping,
             QString *error);

// Whether the two files hold the same bytes.
bool sameContent(const QString &a, const QString &b);

} // namespace ProgramVersions
