#include "transfer/ReceivedProgramFile.h"

#include <QDir>
#include <QFileInfo>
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

} // namespace

ReceivedProgramStoreResult StoreReceivedProgram(const QString &folder, const QString &name,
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

QStringList ReceptionRescueFolders(const QString &logPath)
{
    QStringList folders;
    if (!logPath.isEmpty() && QFileInfo(logPath).isDir())
        folders << logPath;
    folders << QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(QStringLiteral("Wendrix"));
    folders << QDir::tempPath();
    return folders;
}

QString ReceivedProgramStoreMessage(const ReceivedProgramStoreResult &result)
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
