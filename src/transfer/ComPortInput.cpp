/*
 * Holds received bytes for the serial port, matches data-trigger texts as bytes arrive, and turns
 * matches and waiting counts into events in the order the port promises. Append stores bytes,
 * keeps a ring of the last MaxTriggerText bytes, and records a hit (position, handle) for each
 * trigger whose text ends at a byte. NextEvent announces the bytes before each hit, then the hit
 * itself, then leftover bytes once the threshold is met. Take advances the read position that
 * NextEvent compares hits against, so a hit whose byte was already read is dropped.
 */
#include "transfer/ComPortInput.h"

#include "library/Cp1252.h"

#include <algorithm>
#include <array>

namespace {

// Code page 1252 byte → character, and the lower-case fold used by ignore-case triggers.
struct ByteTables
{
    std::array<QChar, 256> character;
    std::array<unsigned char, 256> fold;

    // A byte that decodes to nothing keeps its own code as its character; a byte whose lower-case
    // form does not encode back to one byte folds to itself.
    ByteTables()
    {
        for (int b = 0; b < 256; ++b) {
            const QString text = Cp1252::Decode(QByteArray(1, char(b)));
            character[b] = text.isEmpty() ? QChar(b) : text.at(0);
            const QByteArray lower = Cp1252::Encode(text.toLower());
            fold[b] =
                lower.size() == 1 ? static_cast<unsigned char>(lower.at(0)) : static_cast<unsigned char>(b);
        }
    }
};

// Built once on first use and shared by every caller.
const ByteTables &Tables()
{
    static const ByteTables tables;
    return tables;
}

} // namespace

QChar ComPortInput::Character(unsigned char byte)
{
    return Tables().character[byte];
}

void ComPortInput::AddTrigger(ComTriggerHandle handle, const QByteArray &text, bool ignoreCase)
{
    // Texts are cut to MaxTriggerText because the history ring holds no more; with ignoreCase the
    // text is folded once here and each history byte is folded when compared.
    QByteArray folded = text.left(MaxTriggerText);
    if (ignoreCase)
        for (char &c : folded)
            c = static_cast<char>(Tables().fold[static_cast<unsigned char>(c)]);
    m_triggers.push_back({handle, folded, ignoreCase, 0});
}

void ComPortInput::RemoveTrigger(ComTriggerHandle handle)
{
    std::erase_if(m_triggers, [handle](const Trigger &t) { return t.handle == handle; });
    std::erase_if(m_hits, [handle](const Hit &h) { return h.handle == handle; });
}

bool ComPortInput::HasTrigger(ComTriggerHandle handle) const
{
    return std::any_of(m_triggers.begin(), m_triggers.end(),
                       [handle](const Trigger &t) { return t.handle == handle; });
}

void ComPortInput::Append(const QByteArray &bytes)
{
    // Compacts only when over 4096 consumed bytes make up more than half the array, so appends
    // rarely shift the buffer.
    if (m_offset > 4096 && m_offset * 2 > m_bytes.size()) {
        m_bytes.remove(0, m_offset);
        m_offset = 0;
    }
    m_bytes.append(bytes);
    for (char c : bytes) {
        m_history[m_historyEnd] = static_cast<unsigned char>(c);
        m_historyEnd = (m_historyEnd + 1) % MaxTriggerText;
        m_historyLength = std::min(m_historyLength + 1, int(MaxTriggerText));
        const qint64 position = m_receivedPos++;
        for (Trigger &trigger : m_triggers) {
            // For the text "AA" on input "AAAA", the second byte matches and resets sinceMatch,
            // the third gives 1 < 2 and is skipped, and the fourth matches again.
            ++trigger.sinceMatch;
            // Matches do not overlap: after a match the whole text must arrive anew.
            if (trigger.text.isEmpty() || trigger.sinceMatch < trigger.text.size())
                continue;
            if (HistoryEndsWith(trigger)) {
                m_hits.push_back({position, trigger.handle});
                trigger.sinceMatch = 0;
            }
        }
    }
}

bool ComPortInput::HistoryEndsWith(const Trigger &trigger) const
{
    const int n = int(trigger.text.size());
    if (n > m_historyLength)
        return false;
    for (int i = 0; i < n; ++i) {
        // Adding MaxTriggerText keeps the index non-negative before the modulo.
        unsigned char byte = m_history[(m_historyEnd - n + i + MaxTriggerText) % MaxTriggerText];
        if (trigger.ignoreCase)
            byte = Tables().fold[byte];
        if (byte != static_cast<unsigned char>(trigger.text.at(i)))
            return false;
    }
    return true;
}

unsigned char ComPortInput::Take()
{
    // m_readPos counts every taken byte, so NextEvent can tell which hit positions a handler has
    // already read.
    const auto byte = static_cast<unsigned char>(m_bytes.at(m_offset++));
    ++m_readPos;
    if (m_offset == m_bytes.size()) {
        m_bytes.clear();
        m_offset = 0;
    }
    return byte;
}

ComPortInput::Event ComPortInput::NextEvent(int threshold)
{
    while (!m_hits.empty()) {
        const Hit hit = m_hits.front();
        // First the bytes before the matched one, unless they have been announced already.
        if (hit.position > m_announced && hit.position > m_readPos) {
            m_announced = hit.position;
            return {Event::Available, int(hit.position - m_readPos), 0};
        }
        m_hits.pop_front();
        m_announced = std::max(m_announced, hit.position + 1);
        // A handler has already taken this byte (another trigger ending on it came first):
        // the event would hand on a later byte as the matched one.
        if (hit.position < m_readPos)
            continue;
        return {Event::Data, 0, hit.handle};
    }
    const int waiting = Count();
    // Leftover bytes are announced once per arrival, and only when at least threshold of them
    // wait.
    if (m_receivedPos > m_announced && waiting > 0 && waiting >= threshold) {
        m_announced = m_receivedPos;
        return {Event::Available, waiting, 0};
    }
    return {};
}

void ComPortInput::Clear()
{
    m_bytes.clear();
    m_offset = 0;
    m_readPos = m_receivedPos = m_announced = 0;
    m_triggers.clear();
    m_hits.clear();
    m_historyLength = m_historyEnd = 0;
}
