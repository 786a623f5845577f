/*
 * Converts between code page 1252 bytes and QString with Qt's string converters, and builds from
 * the decoder, once, a pair of lookup tables that decodeInto uses to decode whole programs byte by
 * byte.
 */
#include "library/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp1252 {

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

const Tables &lookupTables()
{
    // Built on first use by decoding all 256 byte values; the static local is initialised only
    // once, even when several threads ask at the same time.
    static const Tables tables = [] {
        Tables built;
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        const QString decoded = decode(all);
        Q_ASSERT(decoded.size() == 256);
        for (int i = 0; i < 256; ++i) {
            built.toUnicode[static_cast<size_t>(i)] = decoded.at(i).unicode();
            built.fromUnicode[decoded.at(i).unicode()] = static_cast<qint16>(i);
        }
        return built;
    }();
    return tables;
}

void decodeInto(QByteArrayView bytes, QString &text)
{
    const auto &table = lookupTables().toUnicode;
    // Each byte becomes exactly one UTF-16 unit, so the text is sized to the byte count and filled
    // in place.
    text.resize(bytes.size());
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const char *data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table[static_cast<unsigned char>(data[i])];
}

} // namespace Cp1252
