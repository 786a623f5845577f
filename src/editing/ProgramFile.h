#pragma once

#include "versions/VersionKeeping.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TextDocument;

// NC program files on disk: single-byte code page 1252 text. Reading accepts Cr Lf, Lf and
// Cr as line ends; writing ends every line with Cr Lf, leaves out an empty last line and
// replaces the file atomically, so a failed write never leaves half a program behind.
namespace ProgramFile {

// The largest file the editor takes (512 MB); its line limits are those of TextDocument.
constexpr qint64 MaxFileBytes = qint64(512) * 1024 * 1024;

// Splits file contents into lines. Fails (with a German message naming `path`) when a line
// or the number of lines exceeds the editor's limits.
bool splitLines(const QByteArray &bytes, const QString &path, std::vector<QString> &lines, QString *error);

// Reads and splits a file. Fails with a German message when the file cannot be read or is
// larger than MaxFileBytes.
bool read(const QString &path, std::vector<QString> &lines, QString *error);
// The same into the editor's document, which keeps the bytes as read (one block) and only
// where each line lies in them. A file that is valid UTF-8 and holds characters beyond ASCII
// (from CAM systems and Linux editors) is decoded as UTF-8 and marked so, to be written back
// in UTF-8; any other file is code page 1252. On failure the document is left as it was.
bool read(const QString &path, TextDocument &document, QString *error);

// The backup name of `path`: its extension replaced by `backupExt` (added when it has none).
QString backupFileName(const QString &path, const QString &backupExt);

// Writes `count` lines (line(i) gives each) to `path`. With makeBackup, an existing file of
// that name becomes its backup (an older backup is deleted first); the new text replaces
// it in one step only after it has been written completely, and (with `keeping` enabled)
// only after the content it replaces is kept as a version.
using LineSource = std::function<const QString &(int index)>;
bool writeLines(const QString &path, int count, const LineSource &line, bool makeBackup,
                const QString &backupExt, QString *error, const VersionKeeping &keeping = {});

// The document's lines, without an empty last line; in UTF-8 for a document read from a UTF-8
// file (a line not edited with the bytes it had, the byte order mark dropped), otherwise in
// code page 1252.
bool write(const QString &path, const TextDocument &document, bool makeBackup, const QString &backupExt,
           QString *error, const VersionKeeping &keeping = {});
// What write() puts into the file for the document: its unsaved text as a program file.
QByteArray contents(const TextDocument &document);
// The given lines, each with Cr Lf (no backup).
bool write(const QString &path, const QStringList &lines, QString *error, const VersionKeeping &keeping = {});

// The text of a new program.
QStringList newProgramTemplate();

} // namespace ProgramFile
