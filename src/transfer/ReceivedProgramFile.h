#pragma once

#include "versions/VersionKeeping.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Writes the bytes of a program into a file being written; false when a write failed.
using ProgramWriter = std::function<bool(QIODevice &)>;

// Stores the bytes of a received program. The file is written atomically: a failed write
// leaves an existing file of that name as it was. When the file cannot be written, the
// program goes into the first rescue folder that takes it, under the same name (never
// replacing a file there), so that nothing received is lost.
struct ReceivedProgramStoreResult
{
    bool Stored = false;     // written to the wanted path
    bool Replaced = false;   // a file of that name was there before and was replaced
    QString Path;            // the wanted path
    QString ErrorText;       // the system's error text when the wanted path failed
    QString RescuedPath;     // where the program was kept instead; empty when nowhere
    QString WrittenPath;     // the file written (the one a link in the folder leads to)
    QString PreviousVersion; // the version that holds the content replaced; empty when none
};

// A link in the folder is written through only when it leads to a file inside the folder;
// one that leads elsewhere, or nowhere, is refused like a file that cannot be written.
// With `keeping` enabled, a file replaced is kept as a version first; when that fails, the
// file stays as it was and the program goes to a rescue folder like any that cannot be stored.
ReceivedProgramStoreResult storeReceivedProgram(const QString &folder, const QString &name,
                                                const ProgramWriter &content,
                                                const QStringList &rescueFolders,
                                                const VersionKeeping &keeping = {});
// `content` is written piece after piece.
ReceivedProgramStoreResult storeReceivedProgram(const QString &folder, const QString &name,
                                                const QList<QByteArray> &content,
                                                const QStringList &rescueFolders,
                                                const VersionKeeping &keeping = {});
inline ReceivedProgramStoreResult storeReceivedProgram(const QString &folder, const QString &name,
                                                       const QByteArray &content,
                                                       const QStringList &rescueFolders,
                                                       const VersionKeeping &keeping = {})
{
    return storeReceivedProgram(folder, name, QList<QByteArray>{content}, rescueFolders, keeping);
}

// Stores a program whose reception was cut off, beside the good programs and never over
// any of them: under `name` + " (unvollständig)", or the first of "name (unvollständig 2)",
// "... 3)" and so on that is free. Path is the file written when Stored; the rescue folders
// take it as above when the folder does not.
ReceivedProgramStoreResult storeIncompleteProgram(const QString &folder, const QString &name,
                                                  const ProgramWriter &content,
                                                  const QStringList &rescueFolders);
ReceivedProgramStoreResult storeIncompleteProgram(const QString &folder, const QString &name,
                                                  const QList<QByteArray> &content,
                                                  const QStringList &rescueFolders);

// Writes the pieces one after the other.
ProgramWriter programPieces(const QList<QByteArray> &pieces);

// The name of the n-th incomplete copy of `name` (n = 1: name + " (unvollständig)").
QString incompleteProgramName(const QString &name, int n);

// The rescue folders for a machine whose logbook lies in `logPath`: that folder when it
// exists, then a "Wendrix" folder in the user's data location, then the temporary folder.
QStringList receptionRescueFolders(const QString &logPath);

// The German message for a program that could not be stored where it belonged.
QString receivedProgramStoreMessage(const ReceivedProgramStoreResult &result);
