/*
 * Fills a machine profile with its defaults (folders under the workshop root, serial line
 * settings) and parses the numeric code texts a profile may hold. It also derives from the entered
 * settings the values used at run time: the logbook file, header and trailer filler, the send and
 * receive line ends, and the end character. setProfileDefaults creates the machine's folders.
 * computeDerivedValues stores its results in the profile, so it has to run again after any of its
 * source fields change.
 */
#include "library/MachineProfile.h"

#include "library/Cp1252.h"
#include "platform/PlatformPaths.h"

#include <QDir>

void setProfileDefaults(MachineProfile &p, const QString &machineName)
{
    p.MachineName = machineName;

    const QString machineFolder = PlatformPaths::workshopRoot() + QDir::separator() + machineName;
    p.SourcePath = machineFolder + QDir::separator() + QStringLiteral("Quelle");
    p.GroupPath = machineFolder + QDir::separator() + QStringLiteral("Gruppe");
    p.LogPath = machineFolder;
    p.RequestName = QStringLiteral("100");
    p.SendName = QStringLiteral("%*");
    p.StartChar = QStringLiteral("%");
    p.EndCharStr = QStringLiteral("%");
    p.AddName = true;
    p.Header = 0;
    p.Trailer = 0;
    p.SndEndOfLine = QStringLiteral("CrLf");
    p.RcvEndOfLine = QStringLiteral("Lf");
    p.StartDelay = 5;
    p.SendDelay = 10;
    p.LineDelay = 1;
    p.StopDelay = 5;
    p.ExitDelay = 10;
    p.BreakDelay = 20;
    p.StartCncName = QStringLiteral("%");
    p.EndCncName = QString();
    p.StartPrgName = QStringLiteral("(");
    p.EndPrgName = QStringLiteral(")");
    p.SearchName = QStringLiteral("N05 X");
    p.SearchExt = QStringLiteral("N10 Z");
    p.Extention = QStringLiteral("NC");
    p.SaveName = QStringLiteral("PRG");
    p.FileTime = false;
    p.ClearSpace = true;
    p.LineStart = 10;
    p.LineStep = 10;
    p.LineSize = 4;
    p.LineFill = true;
    p.LineSpace = 1;
    p.VersionDays = 90;
    p.VersionMinimum = 10;

    p.ComPort = 1;
    p.Baud = 2400;
    p.Parity = ParityKind::None;
    p.Databits = 7;
    p.Stopbits = 1;
    p.HWFlowOptions = 0;
    p.SWFlowOptions = SWFlowMode::None;
    p.XonChar = 17;
    p.XoffChar = 19;

    for (const QString &folder : {p.SourcePath, p.GroupPath, p.LogPath})
        QDir().mkpath(folder); // a folder that cannot be created is not reported
}

CodeNumber parseCodeNumber(const QString &text, bool bareX)
{
    CodeNumber result;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        result.negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // After leading blanks and one sign comes the base prefix: "0x" or "$" for hexadecimal, and a
    // bare "x" only when bareX is set. Any other character among the digits, trailing blanks
    // included, leaves the result invalid.
    int base = 10;
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    } else if (i < text.size() &&
               (text.at(i) == QLatin1Char('$') || (bareX && text.at(i).toLower() == QLatin1Char('x')))) {
        base = 16;
        i += 1;
    }
    const QString digits = text.mid(i);
    // A sign or prefix followed by no digits stays invalid.
    if (digits.isEmpty())
        return result;
    for (const QChar c : digits) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(base == 16 && hexLetter))
            return result;
    }
    bool ok = false;
    // Only the low eight bits are used, so a long run of digits keeps just its tail value
    // (15 digits of either base are a multiple of 256 apart).
    result.tail = digits.right(15).toULongLong(&ok, base);
    if (!ok)
        return result;
    result.valid = true;
    // Leading zeros are skipped to count the significant digits, keeping at least one ("000"
    // counts as one). The limit grows by one for a negative number, so "-2147483648" still fits.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    const unsigned long long limit = 2147483647ULL + (result.negative ? 1 : 0);
    result.fitsInt32 = digits.size() - first <= 15 && result.tail <= limit;
    return result;
}

bool parseEndCharNumber(const QString &text, long long *number)
{
    const CodeNumber code = parseCodeNumber(text, false);
    if (!code.valid)
        return false;
    *number = code.negative ? -static_cast<long long>(code.tail) : static_cast<long long>(code.tail);
    return true;
}

void computeDerivedValues(MachineProfile &p)
{
    p.LogbookFile = p.LogPath + QDir::separator() + p.MachineName + QStringLiteral(".txt");
    // Header and trailer become that many NUL characters, clamped to 0..MaxControlTextLength: a
    // Trailer of 5 gives five NULs, and -3 gives none.
    p.TrailerText = QString(qBound(0, p.Trailer, MaxControlTextLength), QChar(0));
    p.HeaderText = QString(qBound(0, p.Header, MaxControlTextLength), QChar(0));

    // A receive line end other than "Cr" or "Lf" leaves ReceiveLineEndName as it was.
    if (p.RcvEndOfLine == QLatin1String("Cr"))
        p.ReceiveLineEndName = QStringLiteral("CRT");
    else if (p.RcvEndOfLine == QLatin1String("Lf"))
        p.ReceiveLineEndName = QStringLiteral("LFD");

    const QString &eol = p.SndEndOfLine;
    // Cr or Lf alone matches only when at least one blank follows, as in "Cr  ". A bare "Cr" or
    // "Lf" matches no case, and SendLineEnd keeps its previous value.
    const auto letterThenBlanks = [&eol](QLatin1String letters) {
        if (!eol.startsWith(letters) || eol.size() <= letters.size())
            return false;
        for (qsizetype i = letters.size(); i < eol.size(); ++i)
            if (eol.at(i) != QLatin1Char(' '))
                return false;
        return true;
    };
    const QString cr(QChar(13)), lf(QChar(10));
    if (eol == QLatin1String("CrCr"))
        p.SendLineEnd = cr + cr;
    else if (eol == QLatin1String("CrLf"))
        p.SendLineEnd = cr + lf;
    else if (eol == QLatin1String("LfCr"))
        p.SendLineEnd = lf + cr;
    else if (eol == QLatin1String("LfLf"))
        p.SendLineEnd = lf + lf;
    else if (letterThenBlanks(QLatin1String("Cr")))
        p.SendLineEnd = cr;
    else if (letterThenBlanks(QLatin1String("Lf")))
        p.SendLineEnd = lf;

    long long number = 0;
    // A numeric end character becomes the single code page 1252 character of its low byte: "65"
    // and "0x41" both give byte 65, and "-1" gives byte 255. Text that is not a number is used as
    // it stands, so the default "%" stays "%".
    if (parseEndCharNumber(p.EndCharStr, &number))
        p.EndCharText = Cp1252::decode(QByteArray(1, static_cast<char>(number & 0xFF)));
    else
        p.EndCharText = p.EndCharStr;
}
