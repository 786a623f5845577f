#pragma once

#include "library/Cp1252.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Takes the values a harness needs one after the other from the fuzzer's bytes: small
// numbers and choices from the front, so that the fuzzer can steer each of them, and the
// payload from whatever is left. Every read works on an exhausted input and gives zeros.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    int Int32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return static_cast<int>(value);
    }
    // A number in [low, high].
    int InRange(int low, int high) { return low + int(Byte() % unsigned(high - low + 1)); }
    // One of the given texts.
    template <std::size_t N> QString Choice(const char *const (&texts)[N])
    {
        return QString::fromLatin1(texts[Byte() % N]);
    }
    // Up to `maxLength` bytes (the count first), as code page 1252 text.
    QString ShortText(int maxLength) { return Cp1252::decode(Bytes(Byte() % (maxLength + 1))); }
    QByteArray Bytes(size_t count)
    {
        count = std::min(count, m_size - m_pos);
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(count));
        m_pos += count;
        return bytes;
    }
    QByteArray Rest() { return Bytes(m_size - m_pos); }
    // The rest as text of any UTF-16 code units, lone surrogates included.
    QString RestAsUtf16()
    {
        const QByteArray bytes = Rest();
        return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};
