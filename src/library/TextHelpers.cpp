/*
 * Provides string helpers for time stamps, zero padding, marker search, blank removal, path
 * joining and splitting, UTF-8 detection and shortening. The two time-stamp functions share one
 * builder that differs only in year width and separators. The path-splitting functions share one
 * backward scan for the last separator, so Windows and Unix paths split alike.
 */
#include "library/TextHelpers.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':');
}

// Index of the last folder separator, or -1.
qsizetype LastSeparator(const QString &path)
{
    // Scans from the end, so the result is the rightmost of "\", "/" or ":".
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparator(path.at(i)))
            return i;
    return -1;
}

// The extension with its point, when that point lies after the last separator.
QString ExtensionWithDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A point inside a folder name is no extension: in "C:\a.v1\PROG" the point at 4 lies before
    // the separator at 7, so the result is empty.
    if (dot < 0 || dot < LastSeparator(path))
        return QString();
    return path.mid(dot);
}

QString JoinedStamp(const QDateTime &now, int yearWidth, QChar dateSep, QChar middle, QChar timeSep)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Each field is padded by formatZeroPadded, so a year of 2024 with width 2 gives "24" and a
    // month of 3 gives "03".
    return formatZeroPadded(d.day(), 2) + dateSep + formatZeroPadded(d.month(), 2) + dateSep +
           formatZeroPadded(d.year(), yearWidth) + middle + formatZeroPadded(t.hour(), 2) + timeSep +
           formatZeroPadded(t.minute(), 2) + timeSep + formatZeroPadded(t.second(), 2);
}

} // namespace

QString logTimeStamp(const QDateTime &now)
{
    return JoinedStamp(now, 2, QLatin1Char('.'), QLatin1Char(' '), QLatin1Char(':'));
}

QString fileTimeStamp(const QDateTime &now)
{
    return JoinedStamp(now, 4, QLatin1Char('-'), QLatin1Char('_'), QLatin1Char('-'));
}

QString formatZeroPadded(int number, int width)
{
    // The six leading zeros cover any width up to six plus the digits: 7 with width 2 gives
    // "0000007", right(2) "07"; a negative width returns the whole padded text.
    const QString text = QStringLiteral("000000") + QString::number(number);
    if (width < 0 || text.size() < width)
        return text;
    return text.right(width);
}

bool containsAnyOf(const QString &letters, const QString &text)
{
    for (const QChar letter : letters)
        if (text.contains(letter))
            return true;
    return false;
}

QString textAfter(const QString &text, const QString &marker)
{
    if (marker.isEmpty())
        return QString();
    const qsizetype at = text.indexOf(marker);
    // Skips past the marker itself, so "Datei: X" after "Datei: " gives "X".
    return at < 0 ? QString() : text.mid(at + marker.size());
}

QString removeBlanks(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

QString buildFilePath(const QString &folder, const QString &name, const QString &extension)
{
    // A program without an extension is stored under its own name: "FLANSCH", not "FLANSCH.".
    if (extension.isEmpty())
        return folder + QDir::separator() + name;
    return folder + QDir::separator() + name + QLatin1Char('.') + extension;
}

QString fileNameWithoutExt(const QString &path)
{
    // With no separator LastSeparator gives -1, and mid(0) keeps the whole path.
    const QString fileName = path.mid(LastSeparator(path) + 1);
    const QString extension = ExtensionWithDot(path);
    if (extension.isEmpty())
        return fileName;
    return fileName.left(fileName.indexOf(extension));
}

QString extensionWithoutDot(const QString &path)
{
    return ExtensionWithDot(path).mid(1);
}

bool isUtf8Text(QByteArrayView bytes)
{
    // Pure ASCII is valid UTF-8 too, but returns false because it reads the same in code page
    // 1252.
    const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    if (!beyondAscii)
        return false;
    // A stateless decoder judges the bytes alone; hasError() reports any invalid sequence met
    // while decoding.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes); // decoded here, errors noted
    return !decoder.hasError();
}

QString shortenedText(const QString &text, qsizetype maximum)
{
    // One character fewer plus the ellipsis keeps the result at maximum: "Programm" with 5 gives
    // "Prog…".
    return text.size() <= maximum ? text : text.left(maximum - 1) + QChar(0x2026);
}
