#pragma once

#include <QByteArray>
#include <QString>

// Program files, the logbook and the serial line carry single-byte text in code page 1252.
// Decoding and encoding round-trip all 256 byte values unchanged; a character that the code
// page lacks is written as "?".
namespace Cp1252 {
QString Decode(const QByteArray &bytes);
QByteArray Encode(const QString &text);
} // namespace Cp1252
