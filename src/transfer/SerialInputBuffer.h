#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <vector>

using PortTriggerHandle = quint16;

// The input side of the serial component: received bytes wait here until the program reads
// them, data triggers are matched as the bytes arrive, and nextEvent() tells in which order
// the program hears of them. The order guarantee: every byte before the last byte of a
// matched trigger text is announced (Available) before that trigger's Data event, and the
// matched byte is then the next one Take() returns, however the bytes were split on arrival.
// Triggers ending on the same byte come in the order they were added; once the byte has been
// taken, the rest are dropped, so each byte is matched once at most.
// Positions count bytes since the port was opened.
class SerialInputBuffer
{
public:
    static constexpr int MaxTriggerText = 21;

    struct Event
    {
        enum Kind { None, Available, Data } kind = None;
        int count = 0;                // Available: bytes waiting to be read
        PortTriggerHandle handle = 0; // Data: the trigger that matched
    };

    // A trigger on bytes (at most MaxTriggerText; an empty text never matches). With
    // `ignoreCase`, letters match in either case (code page 1252).
    void addTrigger(PortTriggerHandle handle, const QByteArray &text, bool ignoreCase);
    // Drops the trigger and any match of it not yet delivered.
    void removeTrigger(PortTriggerHandle handle);
    bool hasTrigger(PortTriggerHandle handle) const;

    void append(const QByteArray &bytes);
    int count() const { return int(m_receivedPos - m_readPos); }
    // Takes the next byte; Count() must be above 0.
    unsigned char take();
    // Takes the next `count` bytes (at most Count()) as code page 1252 characters.
    QString takeText(int count);

    // The next thing to tell the program, advancing past it. Trailing bytes with no trigger
    // are announced once at least `threshold` wait.
    Event nextEvent(int threshold);

    // Forgets bytes, matches and triggers.
    void clear();

    // The character a byte stands for in code page 1252.
    static QChar character(unsigned char byte);

private:
    struct Trigger
    {
        PortTriggerHandle handle;
        QByteArray text; // folded to lower case when ignoreCase
        bool ignoreCase;
        unsigned char last; // the last byte of text
        // Matches do not overlap: the text can end here at the earliest, after it was added
        // or after its last match.
        qint64 earliestEnd;
    };
    struct Hit
    {
        qint64 position;
        PortTriggerHandle handle;
    };

    void rebuildLastByteTable();
    // Whether the trigger's text ends at byte `i` of the newly arrived `data`.
    bool endsAt(const Trigger &trigger, const unsigned char *data, qsizetype i) const;
    void keepHistory(const unsigned char *data, qsizetype size);

    QByteArray m_bytes; // waiting bytes start at m_offset
    qsizetype m_offset = 0;
    qint64 m_readPos = 0;
    qint64 m_receivedPos = 0;
    qint64 m_announced = 0; // bytes before this position have been announced
    std::vector<Trigger> m_triggers;
    std::deque<Hit> m_hits;
    // Bytes that end some trigger's text: any other byte is passed over at once.
    bool m_endsTrigger[256] = {};
    // The latest bytes before the newly arrived ones (oldest first), for texts that arrive
    // split over several reads.
    unsigned char m_history[MaxTriggerText] = {};
    int m_historyLength = 0;
};
