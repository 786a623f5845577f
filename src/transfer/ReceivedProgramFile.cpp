#include "transfer/ReceivedProgramFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Writes `content` to `path` through a temporary file that replaces the target only once
// everything is on the disk. Returns the error text, empty on success.
QString WriteAtomically(const QString &path, const QList<QByteArray> &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    for (const QByteArray &piece : content) {
        if (file.write(piece) != piece.size()) {
            const QString error = file.errorString();
            file.cancelWriting();
            return error;
        }
    }
    // commit() does not see a failure of the last buffered bytes (a full disk): flushed
    // here, such a failure keeps the old file instead of putting an empty one in its place.
    if (!file.flush() || !file.commit())
        return file.errorString();
    return QString();
}

// `name` in `folder`, or the first of "name (2)", "name (3)", ... that does not exist yet.
QString UnusedPath(const QDir &folder, const QString &name)
{
    QString path = folder.filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2)").arg(name).arg(n));
    return path;
}

// Writes `content` into `folder` as a new file named incompleteProgramName(name, n) for the
// first n whose name is free. The file is written whole under a hidden name first and then
// renamed, and a rename never replaces a file. Returns the path, or empty with `error` set.
QString WriteAsNewFile(const QDir &folder, const QString &name, const QList<QByteArray> &content,
                       QString &error)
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
        if (QFileInfo::exists(path))
            continue;
        QFile file(temporary);
        if (file.rename(path))
            return path;
        if (!QFileInfo::exists(path)) { // refused for another reason than a file of that name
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

ReceivedProgramStoreResult storeIncompleteProgram(const QString &folder, const QString &name,
                                                  const QList<QByteArray> &content,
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
                                                const QList<QByteArray> &content,
                                                const QStringList &rescueFolders)
{
    ReceivedProgramStoreResult result;
    result.Path = QDir(folder).filePath(name);
    // An empty folder setting would put the program wherever the program was started from.
    result.ErrorText = folder.isEmpty() ? QStringLiteral("Kein Programmordner eingestellt.")
                                        : WriteAtomically(result.Path, content);
    result.Stored = result.ErrorText.isEmpty();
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
                          .arg(QDir::toNativeSeparators(result.Path), result.ErrorText);
    if (!result.RescuedPath.isEmpty())
        message += QStringLiteral("\n\nEs wurde stattdessen hier aufbewahrt:\n%1")
                       .arg(QDir::toNativeSeparators(result.RescuedPath));
    else
        message += QStringLiteral("\n\nEs konnte auch in keinem Ersatzordner aufbewahrt werden.");
    return message;
}
