#include "versions/ProgramVersions.h"

#include "library/SystemErrorText.h"
#include "platform/HardLink.h"
#include "versions/ProgramSaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace ProgramVersions {
namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
// Beside the versions: how the content now in the program file came, with the size and time
// of the file as Wendrix wrote it (a file changed since then came from elsewhere).
const QString OriginNote = QStringLiteral(".herkunft");

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString presentOrigin(const QString &programPath)
{
    QFile note(QDir(folderOf(programPath)).filePath(OriginNote));
    if (!note.open(QIODevice::ReadOnly))
        return Outside;
    const QList<QByteArray> fields = note.readAll().split('\n');
    const QFileInfo program(programPath);
    if (fields.size() < 3 || fields[1].toLongLong() != program.size() ||
        fields[2].toLongLong() != program.lastModified().toMSecsSinceEpoch())
        return Outside;
    const QString origin = QString::fromUtf8(fields[0]).trimmed();
    return origin.isEmpty() || origin.contains(QLatin1Char('/')) ? Outside : origin;
}

namespace {

// A hidden name in `folder` for a version being written.
QString TemporaryName(const QDir &folder)
{
    return folder.filePath(QStringLiteral(".wendrix-%1-%2.part")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// Copies `from` to `to` through a file that reaches the disk before it takes its name.
QString CopyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return in.errorString();
        }
        if (out.write(chunk) != chunk.size()) {
            const QString error = out.errorString();
            out.cancelWriting();
            return error;
        }
    }
    if (!out.flush() || !out.commit())
        return out.errorString();
    return QString();
}

// Gives the hidden file `temporary` the first free version name; never over a file.
QString TakeFreeName(const QDir &folder, const QString &base, const QString &temporary, QString &error)
{
    for (int n = 1; n < 1000; ++n) {
        const QString path = folder.filePath(n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n));
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        QFile file(temporary);
        if (file.rename(path))
            return path;
        if (!QFileInfo::exists(path)) {
            error = file.errorString();
            return QString();
        }
    }
    error = QStringLiteral("Kein freier Name.");
    return QString();
}

} // namespace

QString folderOf(const QString &programPath)
{
    const QFileInfo program(programPath);
    return QDir(program.absolutePath()).filePath(FolderName + QLatin1Char('/') + program.fileName());
}

QList<Version> list(const QString &programPath)
{
    static const QRegularExpression name(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d) (.+?)(?: \\(\\d+\\))?$"));
    QList<Version> versions;
    const QDir folder(folderOf(programPath));
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = name.match(file.fileName());
        if (!match.hasMatch())
            continue;
        Version version;
        version.Path = file.filePath();
        version.Time = QDateTime::fromString(match.captured(1), TimeFormat);
        version.Origin = match.captured(2);
        versions << version;
    }
    // Newest first; within one second the later name (" (2)") is the newer one.
    std::stable_sort(versions.begin(), versions.end(), [](const Version &a, const Version &b) {
        if (a.Time != b.Time)
            return a.Time > b.Time;
        return a.Path.size() != b.Path.size() ? a.Path.size() > b.Path.size() : a.Path > b.Path;
    });
    return versions;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fileA(a), fileB(b);
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly) || fileA.size() != fileB.size())
        return false;
    while (!fileA.atEnd()) {
        const QByteArray chunkA = fileA.read(1 << 20);
        if (chunkA.isEmpty() || chunkA != fileB.read(chunkA.size()))
            return false;
    }
    return true;
}

KeepResult keep(const QString &programPath, const VersionKeeping &keeping)
{
    KeepResult result;
    const QFileInfo program(programPath);
    if (!program.isFile())
        return result;
    const QString folderPath = folderOf(programPath);
    const QDir folder(folderPath);
    const auto fail = [&](const QString &reason) {
        result.Ok = false;
        result.Error =
            QStringLiteral("Die vorige Fassung von %1 konnte nicht als Version in %2 aufbewahrt werden: %3")
                .arg(program.fileName(), Native(folderPath), germanSystemText(reason));
        return result;
    };
    if (!folder.exists() && !QDir().mkpath(folderPath))
        return fail(QStringLiteral("Der Ordner kann nicht angelegt werden."));

    const QList<Version> versions = list(programPath);
    if (!versions.isEmpty() && sameContent(versions.first().Path, programPath)) {
        result.Path = versions.first().Path;
        return result;
    }

    const QString base =
        program.lastModified().toString(TimeFormat) + QLatin1Char(' ') + presentOrigin(programPath);
    const QString temporary = TemporaryName(folder);
    QString error;
    // A second name of the file costs nothing; where there are none, a copy.
    if (!createHardLink(programPath, temporary)) {
        error = CopyFile(programPath, temporary);
        if (!error.isEmpty())
            return fail(error);
    }
    result.Path = TakeFreeName(folder, base, temporary, error);
    if (result.Path.isEmpty()) {
        QFile::remove(temporary);
        return fail(error);
    }
    result.Kept = true;
    prune(programPath, keeping.Days, keeping.AtLeast, keeping.now());
    return result;
}

void noteOrigin(const QString &programPath, const QString &origin)
{
    const QString folderPath = folderOf(programPath);
    if (!QDir(folderPath).exists() && !QDir().mkpath(folderPath))
        return;
    const QFileInfo program(programPath);
    // A plain write, not synced: a note lost in a crash only names the origin "extern".
    QFile note(QDir(folderPath).filePath(OriginNote));
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    note.write(origin.toUtf8() + '\n' + QByteArray::number(program.size()) + '\n' +
               QByteArray::number(program.lastModified().toMSecsSinceEpoch()) + '\n');
}

int prune(const QString &programPath, int days, int atLeast, const QDateTime &now)
{
    if (days <= 0)
        return 0;
    const QDateTime oldest = now.addDays(-days);
    const QList<Version> versions = list(programPath);
    int removed = 0;
    for (qsizetype i = qMax(0, atLeast); i < versions.size(); ++i) {
        if (versions[i].Time.isValid() && versions[i].Time < oldest && QFile::remove(versions[i].Path))
            ++removed;
    }
    return removed;
}

bool restore(const QString &versionPath, const QString &programPath, const VersionKeeping &keeping,
             QString *error)
{
    QFile in(versionPath);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Version \"%1\" kann nicht gelesen werden (%2).")
                         .arg(Native(versionPath), germanSystemText(in.errorString()));
        return false;
    }
    ProgramSaveFile out(programPath, keeping);
    QString reason;
    if (out.open(QIODevice::WriteOnly)) {
        while (!in.atEnd() && reason.isEmpty()) {
            const QByteArray chunk = in.read(1 << 20);
            if (in.error() != QFileDevice::NoError)
                reason = in.errorString();
            else if (out.write(chunk) != chunk.size())
                reason = out.errorString();
        }
        if (reason.isEmpty() && !out.commitReplace())
            reason = out.replaceError();
    } else {
        reason = out.errorString();
    }
    if (reason.isEmpty())
        return true;
    out.cancelWriting();
    if (error)
        *error = QStringLiteral("%1 konnte nicht wiederhergestellt werden: %2")
                     .arg(Native(programPath), germanSystemText(reason));
    return false;
}

} // namespace ProgramVersions
