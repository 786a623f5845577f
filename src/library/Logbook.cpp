#include "library/Logbook.h"

#include "library/SystemErrorText.h"

#include "library/ApplicationError.h"
#include "library/Cp1252.h"
#include "library/TextHelpers.h"

#include <QFile>
#include <QFileInfo>

namespace LogText {

QString transmit(const QString &path, const QString &requestedName)
{
    const QString sent = QFileInfo(path).fileName();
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

void appendToLogbook(const QString &logbookFile, const QString &line)
{
    if (Observer())
        Observer()(logbookFile, line);
    QFile file(logbookFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // missing folder, no right to write, locked: the line is lost silently
    const QByteArray bytes = Cp1252::encode(line) + "\r\n";
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        showApplicationError(QStringLiteral("Ein-/Ausgabefehler beim Schreiben des Logbuchs %1: %2")
                                 .arg(logbookFile, germanSystemText(file.errorString())));
}
