#include "selection/FileRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace FileRename {

QString problem(const QString &folder, const QString &oldName, const QString &newName)
{
    if (newName.trimmed().isEmpty())
        return QStringLiteral("Bitte einen Dateinamen eingeben.");
    if (newName == oldName)
        return QString();
    const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    const bool plain =
        newName != QLatin1String(".") && newName != QLatin1String("..") &&
        std::none_of(newName.begin(), newName.end(),
                     [&forbidden](QChar c) {
                         return forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F;
                     }) &&
        newName.trimmed() == newName;
    if (!plain)
        return QStringLiteral("„%1“ ist kein einfacher Dateiname: ohne \\ / : * ? \" < > |, ohne "
                              "Steuerzeichen und ohne Leerzeichen am Anfang oder Ende.")
            .arg(newName);
    // Another spelling of the same file (a system that ignores case) is a rename of its own.
    const QFileInfo existing(QDir(folder).filePath(newName));
    const QFileInfo old(QDir(folder).filePath(oldName));
    if (existing.exists() && existing.canonicalFilePath() != old.canonicalFilePath())
        return QStringLiteral("„%1“ gibt es in diesem Ordner schon.").arg(newName);
    return QString();
}

bool rename(const QString &folder, const QString &oldName, const QString &newName, QString *error)
{
    const QString why = problem(folder, oldName, newName);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    if (newName == oldName)
        return true;
    QFile file(QDir(folder).filePath(oldName));
    if (!file.rename(QDir(folder).filePath(newName))) {
        *error = QStringLiteral("„%1“ kann nicht umbenannt werden (%2).").arg(oldName, file.errorString());
        return false;
    }
    return true;
}

} // namespace FileRename
