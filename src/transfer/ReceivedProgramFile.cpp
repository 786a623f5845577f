#include "transfer/ReceivedProgramFile.h"

#include "library/SystemErrorText.h"
#include "versions/ProgramSaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

// Writes `content` to `path` through a temporary file that replaces the target only once
// everything is on the disk, and only once the content it replaces is kept as a version
// (with `keeping` enabled). Returns the error text, empty on success; `previousVersion` gets
// the version that holds the replaced content.
QString WriteAtomically(const QString &path, const ProgramWriter &content, const VersionKeeping &keeping = {},
                        QString *previousVersion = nullptr)
{
    ProgramSaveFile file(path, keeping);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!content(file)) {
        QString error = file.errorString();
        if (error.isEmpty() || file.error() == QFileDevice::NoError)
            error = QStringLiteral("Die empfangenen Daten konnten nicht gelesen werden.");
        file.cancelWriting();
        return error;
    }
    if (!file.commitReplace())
        return file.replaceError();
    if (previousVersion)
        *previousVersion = file.previousVersion();
    return QString();
}

// Whether something is at `path`: a file, a folder, or a link (one that leads nowhere too).
bool PathTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Where a program named `path` is written: the path itself, or for a link the file it leads
// to, when that lies inside `folder`. Empty, with `error` set, for a link that leads out of
// the folder or nowhere: writing through it would put the program somewhere else.
QString WritablePath(const QString &folder, const QString &path, QString &error)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    if (!target.isEmpty() && target.startsWith(inside) && QFileInfo(target).isFile())
        return target;
    error = QStringLiteral(
                "%1 ist ein Verweis auf %2, außerhalb des Programmordners; er wird nicht überschrieben.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(info.symLinkTarget()));
    return QString();
}

// `name` in `folder`, or the first of "name (2)", "name (3)", ... that does not exist yet.
QString UnusedPath(const QDir &folder, const QString &name)
{
    QString path = folder.filePath(name);
    for (int n = 2; PathTaken(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2)").arg(name).arg(n));
    return path;
}

// Writes `content` into `folder` as a new file named incompleteProgramName(name, n) for the
// first n whose name is free. The file is written whole under a hidden name first and then
// renamed, and a rename never replaces a file. Returns the path, or empty with `error` set.
QString WriteAsNewFile(const QDir &folder, const QString &name, const ProgramWriter &content, QString &error)
{
    const QString temporary =
        folder.filePath(QStringLiteral(".wendrix-%1-%2.part")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    error = WriteAtomically(temporary, content);
    if (!error.isEmpty())
        return QString();
    for (int n = 1; n < 10000; ++n) {
        const QString path = folder.filePath(incompleteProgramName(name, n));
        if (PathTaken(path))
            continue;
        QFile file(temporary);
        if (file.rename(path))
            return path;
        if (!PathTaken(path)) { // refused for another reason than a file of that name
            error = file.errorString();
            break;
        }
    }
    if (error.isEmpty())
        error = QStringLiteral("Kein freier Dateiname.");
    QFile::remove(temporary);
    return QString();
}

} // namespace

QString incompleteProgramName(const QString &name, int n)
{
    if (n <= 1)
        return name + QStringLiteral(" (unvollständig)");
    return name + QStringLiteral(" (unvollständig %1)").arg(n);
}

ProgramWriter programPieces(const QList<QByteArray> &pieces)
{
    return [pieces](QIODevice &device) {
        for (const QByteArray &piece : pieces) {
            if (device.write(piece) != piece.size())
                return false;
        }
        return true;
    };
}

ReceivedProgramStoreResult storeIncompleteProgram(const QString &folder, const QString &name,
                                                  const QList<QByteArray> &content,
                                                  const QStringList &rescueFolders)
{
    return storeIncompleteProgram(folder, name, programPieces(content), rescueFolders);
}

ReceivedProgramStoreResult storeReceivedProgram(const QString &folder, const QString &name,
                                                const QList<QByteArray> &content,
                                                const QStringList &rescueFolders,
                                                const VersionKeeping &keeping)
{
    return storeReceivedProgram(folder, name, programPieces(content), rescueFolders, keeping);
}

ReceivedProgramStoreResult storeIncompleteProgram(const QString &folder, const QString &name,
                                                  const ProgramWriter &content,
                                                  const QStringList &rescueFolders)
{
    ReceivedProgramStoreResult result;
    result.Path = QDir(folder).filePath(incompleteProgramName(name, 1));
    if (folder.isEmpty()) {
        result.ErrorText = QStringLiteral("Kein Programmordner eingestellt.");
    } else {
        const QString path = WriteAsNewFile(QDir(folder), name, content, result.ErrorText);
        result.Stored = !path.isEmpty();
        if (result.Stored) {
            result.Path = path;
            return result;
        }
    }
    for (const QString &rescue : rescueFolders) {
        const QDir dir(rescue);
        if (!dir.exists() && !QDir().mkpath(rescue))
            continue;
        QString error;
        const QString path = WriteAsNewFile(dir, name, content, error);
        if (!path.isEmpty()) {
            result.RescuedPath = path;
            break;
        }
    }
    return result;
}

ReceivedProgramStoreResult storeReceivedProgram(const QString &folder, const QString &name,
                                                const ProgramWriter &content,
                                                const QStringList &rescueFolders,
                                                const VersionKeeping &keeping)
{
    ReceivedProgramStoreResult result;
    result.Path = QDir(folder).filePath(name);
    if (folder.isEmpty()) {
        // An empty folder setting would put the program wherever the program was started from.
        result.ErrorText = QStringLiteral("Kein Programmordner eingestellt.");
    } else {
        const QString target = WritablePath(folder, result.Path, result.ErrorText);
        if (!target.isEmpty()) {
            result.Replaced = QFileInfo::exists(target);
            result.ErrorText = WriteAtomically(target, content, keeping, &result.PreviousVersion);
            result.WrittenPath = target;
        }
    }
    result.Stored = result.ErrorText.isEmpty();
    result.Replaced = result.Replaced && result.Stored;
    if (result.Stored)
        return result;
    for (const QString &rescue : rescueFolders) {
        const QDir dir(rescue);
        if (!dir.exists() && !QDir().mkpath(rescue))
            continue;
        const QString path = UnusedPath(dir, name);
        if (WriteAtomically(path, content).isEmpty()) {
            result.RescuedPath = path;
            break;
        }
    }
    return result;
}

QStringList receptionRescueFolders(const QString &logPath)
{
    QStringList folders;
    if (!logPath.isEmpty() && QFileInfo(logPath).isDir())
        folders << logPath;
    folders << QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(QStringLiteral("Wendrix"));
    folders << QDir::tempPath();
    return folders;
}

QString receivedProgramStoreMessage(const ReceivedProgramStoreResult &result)
{
    QString message = QStringLiteral("Das empfangene Programm konnte nicht als %1 gespeichert werden:\n%2")
                          .arg(QDir::toNativeSeparators(result.Path), germanSystemText(result.ErrorText));
    if (!result.RescuedPath.isEmpty())
        message += QStringLiteral("\n\nEs wurde stattdessen hier aufbewahrt:\n%1")
                       .arg(QDir::toNativeSeparators(result.RescuedPath));
    else
        message += QStringLiteral("\n\nEs konnte auch in keinem Ersatzordner aufbewahrt werden.");
    return message;
}
