// Harness for the serial component's input side without a port: any bytes, split into
// chunks whose sizes come from the input, against up to four data triggers. However the
// bytes arrive, the program must read every byte once, in order, and hear of exactly the
// matches a plain search of the whole stream finds.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "library/Cp1252.h"
#include "transfer/SerialInputBuffer.h"

#include <utility>
#include <vector>

namespace {

struct TriggerText
{
    QByteArray text;
    bool ignoreCase;
};

unsigned char Fold(unsigned char b)
{
    const QByteArray lower = Cp1252::encode(QString(SerialInputBuffer::character(b)).toLower());
    return lower.size() == 1 ? static_cast<unsigned char>(lower.at(0)) : b;
}

struct Reading
{
    QByteArray bytes;                   // everything read, in order
    std::vector<qint64> matchPositions; // per Data event: position of the byte read
    std::vector<PortTriggerHandle> matchHandles;
};

// Reads as the main window does: every announced byte at once, one byte per Data event.
void Drain(SerialInputBuffer &input, int threshold, Reading &reading,
           const std::vector<TriggerText> &triggers)
{
    for (;;) {
        const SerialInputBuffer::Event event = input.nextEvent(threshold);
        if (event.kind == SerialInputBuffer::Event::None)
            return;
        if (event.kind == SerialInputBuffer::Event::Available) {
            FuzzCheck(event.count > 0 && event.count <= input.count(), "announced bytes that do not wait");
            // Large announcements are read at once, as the main window reads them.
            if (event.count > 1) {
                reading.bytes.append(Cp1252::encode(input.takeText(event.count)));
            } else {
                reading.bytes.append(char(input.take()));
            }
            continue;
        }
        FuzzCheck(input.count() > 0, "a match announced with nothing to read");
        const unsigned char byte = input.take();
        const TriggerText &trigger = triggers.at(event.handle - 1);
        const unsigned char last = static_cast<unsigned char>(trigger.text.back());
        FuzzCheck(trigger.ignoreCase ? Fold(byte) == Fold(last) : byte == last,
                  "the byte read at a match is not the last byte of its text");
        reading.matchPositions.push_back(reading.bytes.size());
        reading.matchHandles.push_back(event.handle);
        reading.bytes.append(char(byte));
    }
}

// The matches a plain search finds: each trigger's texts from left to right without overlap;
// of the triggers ending on one byte only the first added is heard, since its handler reads
// the byte.
void ExpectedMatches(const QByteArray &payload, const std::vector<TriggerText> &triggers, Reading &expected)
{
    std::vector<qint64> earliestEnd(triggers.size());
    for (size_t t = 0; t < triggers.size(); ++t)
        earliestEnd[t] = triggers[t].text.size() - 1;
    for (qint64 pos = 0; pos < payload.size(); ++pos) {
        bool heard = false;
        for (size_t t = 0; t < triggers.size(); ++t) {
            const QByteArray &text = triggers[t].text;
            if (pos < earliestEnd[t])
                continue;
            bool equal = true;
            for (qsizetype k = 0; k < text.size() && equal; ++k) {
                const auto a = static_cast<unsigned char>(payload.at(pos - text.size() + 1 + k));
                const auto b = static_cast<unsigned char>(text.at(k));
                equal = triggers[t].ignoreCase ? Fold(a) == Fold(b) : a == b;
            }
            if (!equal)
                continue;
            earliestEnd[t] = pos + text.size();
            if (!heard) {
                expected.matchPositions.push_back(pos);
                expected.matchHandles.push_back(PortTriggerHandle(t + 1));
                heard = true;
            }
        }
    }
}

} // namespace

int FuzzPortInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    std::vector<TriggerText> triggers(in.InRange(1, 4));
    for (TriggerText &t : triggers) {
        t.text = in.Bytes(in.InRange(1, 3));
        t.ignoreCase = in.Bool();
    }
    const int threshold = in.InRange(1, 4);
    std::vector<int> chunks(in.InRange(1, 8));
    for (int &chunk : chunks)
        chunk = 1 + in.Byte() % 64;
    const QByteArray payload = in.Rest();

    Reading whole, chunked;
    SerialInputBuffer wholeInput, chunkedInput;
    for (size_t i = 0; i < triggers.size(); ++i) {
        wholeInput.addTrigger(PortTriggerHandle(i + 1), triggers[i].text, triggers[i].ignoreCase);
        chunkedInput.addTrigger(PortTriggerHandle(i + 1), triggers[i].text, triggers[i].ignoreCase);
    }
    wholeInput.append(payload);
    Drain(wholeInput, threshold, whole, triggers);
    qsizetype pos = 0;
    for (size_t next = 0; pos < payload.size(); ++next) {
        const QByteArray chunk = payload.mid(pos, chunks[next % chunks.size()]);
        pos += chunk.size();
        chunkedInput.append(chunk);
        Drain(chunkedInput, threshold, chunked, triggers);
    }

    // What is left unannounced is fewer bytes than the threshold; how many depends on how
    // the bytes came. Read at the end, it completes the stream.
    for (auto [input, reading] : {std::pair{&wholeInput, &whole}, std::pair{&chunkedInput, &chunked}}) {
        FuzzCheck(input->count() < threshold, "bytes of at least the threshold left unannounced");
        reading->bytes.append(Cp1252::encode(input->takeText(input->count())));
    }
    FuzzCheck(whole.bytes == payload, "bytes lost or read out of order");
    FuzzCheck(chunked.bytes == payload, "chunks change what is read");
    FuzzCheck(chunked.matchPositions == whole.matchPositions && chunked.matchHandles == whole.matchHandles,
              "chunks change the trigger matches");
    Reading expected;
    ExpectedMatches(payload, triggers, expected);
    FuzzCheck(whole.matchPositions == expected.matchPositions && whole.matchHandles == expected.matchHandles,
              "the matches differ from a plain search of the stream");
    return 0;
}
