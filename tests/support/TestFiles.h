#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of a file, or "<missing>" when it cannot be read, so that a comparison names the
// missing file instead of passing on an empty one.
QByteArray ReadFile(const QString &path);

// Writes `content` as the whole file; a failure fails the running test.
void WriteFile(const QString &path, const QByteArray &content);

// The texts of a logbook's lines, without their time stamps.
QStringList LogbookTexts(const QString &path);
