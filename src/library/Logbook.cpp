/*
 * Builds logbook lines and appends them to logbook files in code page 1252 with Cr Lf. All calls
 * share three function-local statics: an observer of every line, a problem observer, and a
 * per-file table of lines held back while that file cannot be written. appendToLogbook writes any
 * held lines, and a note of how many were dropped, together with the new line in one write. On
 * success the file's entry is cleared; on failure the new line joins the held ones.
 */
#include "library/Logbook.h"

#include "library/SystemErrorText.h"

#include "library/Cp1252.h"
#include "library/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace LogText {

QString transmit(const QString &path, const QString &requestedName)
{
    const QString sent = QFileInfo(path).fileName();
    // An empty requested name, or one equal to the sent file's name, gives the plain form; only a
    // differing name adds the bracket with both names.
    if (requestedName.isEmpty() || sent == requestedName)
        return TransmitPrefix + path;
    return TransmitPrefix + path + QStringLiteral("  (angefordert: ") + requestedName +
           QStringLiteral(", gesendet: ") + sent + QLatin1Char(')');
}

QString receptionEnd(const QString &ncName, const QString &programName)
{
    return QStringLiteral(" [R] ") + ncName + QStringLiteral("  ...  ") + programName;
}

} // namespace LogText

QString logbookLine(const QString &text, const QDateTime &now)
{
    return logTimeStamp(now) + text;
}

namespace {
LogbookObserver &Observer()
{
    static LogbookObserver observer;
    return observer;
}
} // namespace

void setLogbookObserver(LogbookObserver observer)
{
    Observer() = std::move(observer);
}

namespace {

// The lines a logbook could not take yet, and whether its failure has been told.
struct PendingLogbook
{
    QStringList lines;
    qint64 dropped = 0; // lines beyond MaxPendingLogbookLines, the oldest
    bool told = false;
};

QHash<QString, PendingLogbook> &Pending()
{
    static QHash<QString, PendingLogbook> pending;
    return pending;
}

LogbookProblemObserver &ProblemObserver()
{
    static LogbookProblemObserver observer;
    return observer;
}

// Writes `bytes` at the end of the logbook; the system's reason when it cannot.
QString WriteToLogbook(const QString &logbookFile, const QByteArray &bytes)
{
    QFile file(logbookFile);
    // A folder at the path is given as the reason in German instead of the error text from opening
    // it.
    if (QFileInfo(logbookFile).isDir())
        return QStringLiteral("an seiner Stelle steht ein Ordner");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return germanSystemText(file.errorString());
    // The size before writing lets a failed or partial write be cut back, so that the held lines
    // can be written whole on the next attempt.
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return QString();
    }
    const QString reason = germanSystemText(file.errorString());
    file.close();
    QFile::resize(logbookFile, before); // no half line: the whole lines are written again later
    // Callers take an empty reason as success, so a failure whose system text is empty still
    // yields a reason.
    return reason.isEmpty() ? QStringLiteral("Schreibfehler") : reason;
}

} // namespace

void setLogbookProblemObserver(LogbookProblemObserver observer)
{
    ProblemObserver() = std::move(observer);
}

int pendingLogbookLines(const QString &logbookFile)
{
    const auto it = Pending().constFind(logbookFile);
    return it == Pending().constEnd() ? 0 : int(it->lines.size());
}

void appendToLogbook(const QString &logbookFile, const QString &line)
{
    if (Observer())
        Observer()(logbookFile, line);
    // The pointer is taken only when an entry exists, because operator[] would create one and make
    // the file look like a failing one.
    PendingLogbook *pending = Pending().contains(logbookFile) ? &Pending()[logbookFile] : nullptr;
    QByteArray bytes;
    if (pending) {
        if (pending->dropped > 0)
            bytes += Cp1252::encode(logbookLine(
                         QStringLiteral(" [A] %1 Zeilen des Logbuchs gingen verloren, während es nicht "
                                        "beschreibbar war")
                             .arg(pending->dropped))) +
                     "\r\n";
        for (const QString &waiting : std::as_const(pending->lines))
            bytes += Cp1252::encode(waiting) + "\r\n";
    }
    bytes += Cp1252::encode(line) + "\r\n";
    const QString reason = WriteToLogbook(logbookFile, bytes);
    if (reason.isEmpty()) {
        Pending().remove(logbookFile);
        return;
    }
    if (!pending)
        pending = &Pending()[logbookFile];
    pending->lines << line;
    // Only the newest MaxPendingLogbookLines lines are held; each oldest line removed is counted,
    // so the next successful write can report the loss.
    while (pending->lines.size() > MaxPendingLogbookLines) {
        pending->lines.removeFirst();
        ++pending->dropped;
    }
    // told is cleared only by removing the entry after a successful write, so each failing stretch
    // is reported once.
    if (!pending->told) {
        pending->told = true;
        const QString message = QStringLiteral("Logbuch %1 kann nicht geschrieben werden: %2")
                                    .arg(QDir::toNativeSeparators(logbookFile), reason);
        if (ProblemObserver())
            ProblemObserver()(message);
        else
            qWarning("%s", qPrintable(message));
    }
}
