#include "transfer/ProgramRestart.h"

#include "library/Cp1252.h"
#include "library/SystemErrorText.h"
#include "transfer/RestartHeader.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The digits of a number without leading zeros ("0120" is "120").
QString plainDigits(const QString &digits)
{
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// The block number a line starts with, as written ("N0120"); after a block skip "/" too. In
// a plain-language program the number the line starts with ("120" of "120 L X+10").
QString blockNumberOf(const QString &line, bool plainLanguage)
{
    static const QRegularExpression iso(QStringLiteral("^\\s*(?:/\\d?\\s*)?([Nn]\\d+)"));
    static const QRegularExpression plain(QStringLiteral("^\\s*(\\d+)(?:\\s|$)"));
    const QRegularExpressionMatch match = (plainLanguage ? plain : iso).match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString ProgramRestart::message() const
{
    switch (result) {
    case Result::Found:
        return QString();
    case Result::NotFound:
        return byNumber ? QStringLiteral("Satz %1 nicht gefunden").arg(point)
                        : QStringLiteral("Keine Zeile mit \"%1\" gefunden").arg(point);
    case Result::Unreadable:
        return QStringLiteral("Die Datei kann nicht gelesen werden: %1").arg(error);
    }
    return QString();
}

QString ProgramRestart::place() const
{
    return block.isEmpty() ? QStringLiteral("Zeile %1 (\"%2\")").arg(line).arg(point)
                           : QStringLiteral("Satz %1 (Zeile %2)").arg(block).arg(line);
}

QString ProgramRestart::logbookText() const
{
    const QString head = header.isEmpty() ? QStringLiteral("leer") : header.join(QStringLiteral(" | "));
    return QStringLiteral("Neustart ab %1, Kopf: %2").arg(place(), head);
}

ProgramRestart findProgramRestart(const QByteArray &program, const QString &point)
{
    ProgramRestart restart;
    restart.point = point.trimmed();
    static const QRegularExpression numberPoint(QStringLiteral("^[Nn]?(\\d+)$"));
    const QRegularExpressionMatch numbered = numberPoint.match(restart.point);
    restart.byNumber = numbered.hasMatch();
    const QString wanted = restart.byNumber ? plainDigits(numbered.captured(1)) : restart.point;
    if (restart.byNumber && !restart.point.startsWith(QLatin1Char('N'), Qt::CaseInsensitive))
        restart.point.prepend(QLatin1Char('N'));
    else if (restart.byNumber)
        restart.point[0] = QLatin1Char('N');
    if (restart.point.isEmpty())
        return restart;

    // The lines as the send splits them: at Cr Lf, Cr or Lf, up to a NUL.
    const qsizetype nul = program.indexOf('\0');
    const qsizetype size = nul < 0 ? program.size() : nul;
    const char *data = program.constData();
    RestartHeader header;
    QString line;
    qint64 number = 0;
    for (qsizetype begin = 0; begin < size;) {
        qsizetype end = begin;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        Cp1252::decodeInto(QByteArrayView(data + begin, end - begin), line);
        ++number;
        begin = end + 1;
        if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n')
            ++begin;

        // A plain-language program says so in its first line ("BEGIN PGM"), which may be the
        // restart line itself.
        const bool plain =
            header.isPlainLanguage() || line.contains(QLatin1String("BEGIN PGM"), Qt::CaseInsensitive);
        const QString block = blockNumberOf(line, plain);
        const bool found = restart.byNumber
                               ? !block.isEmpty() && plainDigits(block.mid(plain ? 0 : 1)) == wanted
                               : line.contains(wanted, Qt::CaseInsensitive);
        if (found) {
            restart.result = ProgramRestart::Result::Found;
            restart.line = number;
            restart.lineText = line;
            restart.block = block;
            restart.header = plain ? QStringList() : header.lines();
            restart.plainLanguage = plain;
            return restart;
        }
        header.addLine(line);
    }
    return restart;
}

ProgramRestart findProgramRestartInFile(const QString &path, const QString &point)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        ProgramRestart restart;
        restart.point = point.trimmed();
        restart.result = ProgramRestart::Result::Unreadable;
        restart.error = germanSystemText(file.errorString());
        return restart;
    }
    return findProgramRestart(bytes, point);
}
