#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Small text, file-name and time-stamp helpers shared by logging, transfer and editing.
// Positions and comparisons are exact and case-sensitive; a blank is the space character.

// "dd.MM.yy hh:mm:ss" (17 characters) for logbook lines.
QString logTimeStamp(const QDateTime &now = QDateTime::currentDateTime());
// "dd-MM-yyyy_hh-mm-ss" (19 characters), safe inside file names.
QString fileTimeStamp(const QDateTime &now = QDateTime::currentDateTime());

// The last `width` characters of "000000" + number; all of it when shorter than `width`.
QString formatZeroPadded(int number, int width);

// Yes when any character of `letters` occurs in `text`.
bool containsAnyOf(const QString &letters, const QString &text);

// The characters behind the first occurrence of `marker` in `text`; empty when the marker
// is empty or absent.
QString textAfter(const QString &text, const QString &marker);

// The text without any blank (tabs stay).
QString removeBlanks(const QString &text);

// `text` cut to at most `maximum` characters, a cut one ending in "…".
QString shortenedText(const QString &text, qsizetype maximum);

// Whether `bytes` are valid UTF-8 and hold a character beyond ASCII: a program written by a
// CAM system or a Linux editor rather than in code page 1252.
bool isUtf8Text(QByteArrayView bytes);

// folder + separator + name + "." + extension, joined with the native separator and no checks;
// without an extension just folder + separator + name (no point at the end).
QString buildFilePath(const QString &folder, const QString &name, const QString &extension);

// The file name of `path` without its extension; "\", "/" and ":" all separate folders.
QString fileNameWithoutExt(const QString &path);
// The extension of `path` without its point; empty when there is none.
QString extensionWithoutDot(const QString &path);
