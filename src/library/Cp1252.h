#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

// Program files, the logbook and the serial line carry single-byte text in code page 1252.
// Decoding and encoding round-trip all 256 byte values unchanged; a character that the code
// page lacks is written as "?".
namespace Cp1252 {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

// The same code page as tables, built once from the converter, for passes that decode or
// encode whole programs character by character: the character of each byte, and the byte of
// each UTF-16 code unit (-1 where the code page lacks it).
struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    std::vector<qint16> fromUnicode = std::vector<qint16>(65536, -1);
};
const Tables &lookupTables();
// Decodes `bytes` into `text` (resized to fit) through the tables: for whole programs.
void decodeInto(QByteArrayView bytes, QString &text);
} // namespace Cp1252
