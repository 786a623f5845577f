#include "transfer/SerialInputBuffer.h"

#include "library/Cp1252.h"

#include <algorithm>
#include <array>

namespace {

// Code page 1252 byte → character, and the lower-case fold used by ignore-case triggers.
struct ByteTables
{
    std::array<QChar, 256> character;
    std::array<unsigned char, 256> fold;

    ByteTables()
    {
        for (int b = 0; b < 256; ++b) {
            const QString text = Cp1252::decode(QByteArray(1, char(b)));
            character[b] = text.isEmpty() ? QChar(b) : text.at(0);
            const QByteArray lower = Cp1252::encode(text.toLower());
            fold[b] =
                lower.size() == 1 ? static_cast<unsigned char>(lower.at(0)) : static_cast<unsigned char>(b);
        }
    }
};

const ByteTables &Tables()
{
    static const ByteTables tables;
    return tables;
}

} // namespace

QChar SerialInputBuffer::character(unsigned char byte)
{
    return Tables().character[byte];
}

void SerialInputBuffer::addTrigger(PortTriggerHandle handle, const QByteArray &text, bool ignoreCase)
{
    QByteArray folded = text.left(MaxTriggerText);
    if (ignoreCase)
        for (char &c : folded)
            c = static_cast<char>(Tables().fold[static_cast<unsigned char>(c)]);
    const auto last =
        folded.isEmpty() ? static_cast<unsigned char>(0) : static_cast<unsigned char>(folded.back());
    m_triggers.push_back({handle, folded, ignoreCase, last, m_receivedPos + folded.size() - 1});
    rebuildLastByteTable();
}

void SerialInputBuffer::removeTrigger(PortTriggerHandle handle)
{
    std::erase_if(m_triggers, [handle](const Trigger &t) { return t.handle == handle; });
    std::erase_if(m_hits, [handle](const Hit &h) { return h.handle == handle; });
    rebuildLastByteTable();
}

bool SerialInputBuffer::hasTrigger(PortTriggerHandle handle) const
{
    return std::any_of(m_triggers.begin(), m_triggers.end(),
                       [handle](const Trigger &t) { return t.handle == handle; });
}

void SerialInputBuffer::rebuildLastByteTable()
{
    std::fill(std::begin(m_endsTrigger), std::end(m_endsTrigger), false);
    for (const Trigger &trigger : m_triggers) {
        if (trigger.text.isEmpty())
            continue;
        for (int b = 0; b < 256; ++b)
            if (b == trigger.last || (trigger.ignoreCase && Tables().fold[b] == trigger.last))
                m_endsTrigger[b] = true;
    }
}

void SerialInputBuffer::append(const QByteArray &bytes)
{
    if (m_offset > 4096 && m_offset * 2 > m_bytes.size()) {
        m_bytes.remove(0, m_offset);
        m_offset = 0;
    }
    m_bytes.append(bytes);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto &fold = Tables().fold;
    for (qsizetype i = 0; i < size; ++i) {
        if (!m_endsTrigger[data[i]])
            continue;
        const qint64 position = m_receivedPos + i;
        for (Trigger &trigger : m_triggers) {
            const unsigned char byte = trigger.ignoreCase ? fold[data[i]] : data[i];
            if (byte != trigger.last || trigger.text.isEmpty() || position < trigger.earliestEnd ||
                (trigger.text.size() > 1 && !endsAt(trigger, data, i)))
                continue;
            m_hits.push_back({position, trigger.handle});
            trigger.earliestEnd = position + trigger.text.size();
        }
    }
    m_receivedPos += size;
    keepHistory(data, size);
}

bool SerialInputBuffer::endsAt(const Trigger &trigger, const unsigned char *data, qsizetype i) const
{
    const qsizetype n = trigger.text.size();
    const auto &fold = Tables().fold;
    // The text cannot reach further back than the bytes received since it was added, and
    // those are all in `data` or in the history.
    for (qsizetype back = 0; back < n; ++back) {
        unsigned char byte = back <= i ? data[i - back] : m_history[m_historyLength - (back - i)];
        if (trigger.ignoreCase)
            byte = fold[byte];
        if (byte != static_cast<unsigned char>(trigger.text.at(n - 1 - back)))
            return false;
    }
    return true;
}

void SerialInputBuffer::keepHistory(const unsigned char *data, qsizetype size)
{
    if (size >= MaxTriggerText) {
        std::copy(data + size - MaxTriggerText, data + size, m_history);
        m_historyLength = MaxTriggerText;
        return;
    }
    const int keep = std::min(m_historyLength, int(MaxTriggerText - size));
    std::copy(m_history + m_historyLength - keep, m_history + m_historyLength, m_history);
    std::copy(data, data + size, m_history + keep);
    m_historyLength = keep + int(size);
}

unsigned char SerialInputBuffer::take()
{
    const auto byte = static_cast<unsigned char>(m_bytes.at(m_offset++));
    ++m_readPos;
    if (m_offset == m_bytes.size()) {
        m_bytes.clear();
        m_offset = 0;
    }
    return byte;
}

QString SerialInputBuffer::takeText(int count)
{
    count = std::clamp(count, 0, this->count());
    QString text(count, Qt::Uninitialized);
    const auto *from = reinterpret_cast<const unsigned char *>(m_bytes.constData() + m_offset);
    QChar *to = text.data();
    const auto &character = Tables().character;
    for (int i = 0; i < count; ++i)
        to[i] = character[from[i]];
    m_offset += count;
    m_readPos += count;
    if (m_offset == m_bytes.size()) {
        m_bytes.clear();
        m_offset = 0;
    }
    return text;
}

SerialInputBuffer::Event SerialInputBuffer::nextEvent(int threshold)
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
    const int waiting = count();
    if (m_receivedPos > m_announced && waiting > 0 && waiting >= threshold) {
        m_announced = m_receivedPos;
        return {Event::Available, waiting, 0};
    }
    return {};
}

void SerialInputBuffer::clear()
{
    m_bytes.clear();
    m_offset = 0;
    m_readPos = m_receivedPos = m_announced = 0;
    m_triggers.clear();
    m_hits.clear();
    m_historyLength = 0;
    rebuildLastByteTable();
}
