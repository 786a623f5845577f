#include "transfer/ReceivedName.h"

#include "library/TextHelpers.h"

#include <QFile>

namespace {

// The longest file name (in bytes of the system's file-name encoding) that file systems take.
constexpr qsizetype MaxFileNameBytes = 255;

QString ReplaceForbidden(QString name)
{
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return name;
}

bool IsUsableFileName(const QString &name)
{
    if (QFile::encodeName(name).size() > MaxFileNameBytes)
        return false;
    for (const QChar c : name)
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return true;
    return false; // "." and ".." are folders; Windows drops trailing dots and blanks
}

QString TimeStampName(const QString &ncName, const QString &stamp)
{
    return QLatin1Char('%') + ncName + QLatin1Char(' ') + stamp;
}

} // namespace

QString buildReceivedName(const QString &ncName, const QString &programName, const QString &scheme,
                          bool timeFlag, const QDateTime &now)
{
    const QString stamp = fileTimeStamp(now);
    QString result = TimeStampName(ncName, stamp);
    if (!timeFlag && !(ncName.isEmpty() && programName.isEmpty())) {
        const QString nc = ncName.isEmpty() ? QLatin1Char('[') + stamp + QLatin1Char(']') : ncName;
        const QString prg = programName.isEmpty() ? QLatin1Char('[') + stamp + QLatin1Char(']') : programName;
        if (scheme == QLatin1String("PRG"))
            result = prg;
        else if (scheme == QLatin1String("CNC"))
            result = nc;
        else if (scheme == QLatin1String("PRG CNC"))
            result = prg + QLatin1Char(' ') + nc;
        else if (scheme == QLatin1String("CNC PRG"))
            result = nc + QLatin1Char(' ') + prg;
    }
    result = ReplaceForbidden(result);
    if (IsUsableFileName(result))
        return result;
    // The time-stamp form always holds the stamp; only an over-long NC name can spoil it.
    QString nc = ncName;
    result = ReplaceForbidden(TimeStampName(nc, stamp));
    while (!IsUsableFileName(result)) {
        nc.chop(qMax<qsizetype>(1, nc.size() / 4));
        result = ReplaceForbidden(TimeStampName(nc, stamp));
    }
    return result;
}
