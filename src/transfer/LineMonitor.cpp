#include "transfer/LineMonitor.h"

#include <QDateTime>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The ASCII names of the control characters; DC1 and DC3 by their use on the line.
constexpr std::array<const char *, 32> ControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",   "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "XON", "DC2", "XOFF", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",   "US"};

QString markText(const QString &name)
{
    return QChar(0x27E8) + name + QChar(0x27E9);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden (%2).")
                         .arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

LineMonitor::LineMonitor(qint64 capacity, QObject *parent)
    : QObject(parent), m_capacity(std::max<qint64>(capacity, MaxLineBytes + LineOverhead)),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void LineMonitor::setFlowCharacters(int xon, int xoff)
{
    m_xon = static_cast<unsigned char>(xon);
    m_xoff = static_cast<unsigned char>(xoff);
}

void LineMonitor::recordReceived(const QByteArray &bytes)
{
    record(Direction::In, bytes);
}

void LineMonitor::recordSent(const QByteArray &bytes)
{
    record(Direction::Out, bytes);
}

void LineMonitor::record(Direction direction, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 now = m_clock();
    if (direction == Direction::In) {
        m_bytesIn += bytes.size();
        // The machine holds our output from its XOFF to its next XON.
        if (std::memchr(bytes.constData(), m_xoff, bytes.size()) ||
            std::memchr(bytes.constData(), m_xon, bytes.size()))
            for (const char c : bytes) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte == m_xoff) {
                    ++m_xoffReceived;
                    if (m_xoffSince < 0)
                        m_xoffSince = now;
                } else if (byte == m_xon && m_xoffSince >= 0) {
                    m_xoffHeld += now - m_xoffSince;
                    m_xoffSince = -1;
                }
            }
    } else {
        m_bytesOut += bytes.size();
    }

    if (!m_lines.empty() && m_lines.back().direction != direction)
        m_lines.back().complete = true;
    // The line at the back ends where the held bytes end: these follow it directly.
    qint64 at = m_bytesBase + m_bytes.size();
    m_bytes.append(bytes);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (m_lines.empty() || m_lines.back().complete) {
            m_lines.push_back(Line{direction, now, at, 0, false});
            m_heldBytes += LineOverhead;
        }
        Line &line = m_lines.back();
        const qsizetype room = MaxLineBytes - line.length;
        qsizetype take = std::min(left, room);
        if (const void *lf = std::memchr(data, '\n', take))
            take = static_cast<const char *>(lf) - data + 1;
        line.length += int(take);
        if (line.length >= MaxLineBytes || data[take - 1] == '\n')
            line.complete = true;
        m_heldBytes += take;
        data += take;
        left -= take;
        at += take;
    }
    trimToCapacity();
    emit changed();
}

void LineMonitor::trimToCapacity()
{
    while (m_heldBytes > m_capacity && m_lines.size() > 1) {
        const qsizetype size = m_lines.front().length;
        m_heldBytes -= size + LineOverhead;
        m_droppedBytes += size;
        m_lines.pop_front();
        ++m_firstLineNumber;
    }
    // The bytes of dropped lines go once they are half of what is kept: each byte is moved
    // about once.
    const qint64 dropped =
        (m_lines.empty() ? m_bytesBase + m_bytes.size() : m_lines.front().start) - m_bytesBase;
    if (dropped > 64 * 1024 && dropped * 2 > m_bytes.size()) {
        m_bytes.remove(0, dropped);
        m_bytesBase += dropped;
    }
}

void LineMonitor::clear()
{
    m_firstLineNumber += qint64(m_lines.size());
    m_lines.clear();
    m_bytesBase += m_bytes.size();
    m_bytes.clear();
    m_heldBytes = 0;
    m_bytesIn = 0;
    m_bytesOut = 0;
    m_droppedBytes = 0;
    m_xoffReceived = 0;
    m_xoffSince = -1;
    m_xoffHeld = 0;
    m_cts = LowTime();
    m_dsr = LowTime();
    emit changed();
}

qint64 LineMonitor::xoffHeldMilliseconds() const
{
    return m_xoffHeld + (m_xoffSince >= 0 ? std::max<qint64>(0, m_clock() - m_xoffSince) : 0);
}

void LineMonitor::recordModemLines(QSerialPort::PinoutSignals pins)
{
    const qint64 now = m_clock();
    trackLow(m_cts, !(pins & QSerialPort::ClearToSendSignal), now);
    trackLow(m_dsr, !(pins & QSerialPort::DataSetReadySignal), now);
}

void LineMonitor::trackLow(LowTime &line, bool low, qint64 now)
{
    if (low && line.since < 0) {
        line.since = now;
    } else if (!low && line.since >= 0) {
        line.total += std::max<qint64>(0, now - line.since);
        line.since = -1;
    }
}

qint64 LineMonitor::lowMilliseconds(const LowTime &line) const
{
    return line.total + (line.since >= 0 ? std::max<qint64>(0, m_clock() - line.since) : 0);
}

qint64 LineMonitor::ctsLowForMilliseconds() const
{
    return m_cts.since >= 0 ? std::max<qint64>(0, m_clock() - m_cts.since) : 0;
}

QStringList LineMonitor::hints(bool softwareHandshake, bool ctsRequired) const
{
    QStringList hints;
    if (m_xoffReceived > 0 && !softwareHandshake)
        hints.append(QStringLiteral("Die Maschine sendet XOFF, Protokoll XON/XOFF ist aus"));
    if (ctsRequired && ctsLowForMilliseconds() > CtsHintMilliseconds)
        hints.append(QStringLiteral("Die Maschine hält CTS seit %1 s aus, Protokoll RTS/CTS ist an")
                         .arg(ctsLowForMilliseconds() / 1000));
    return hints;
}

QString LineMonitor::mark(unsigned char byte)
{
    if (byte < ControlNames.size())
        return markText(QLatin1String(ControlNames[byte]));
    if (byte == 0x7F)
        return markText(QStringLiteral("DEL"));
    if (byte >= 0x20 && byte < 0x7F)
        return QString(QChar(byte));
    // 0x80 to 0xA0 mean different things in different code pages (and often a wrong parity).
    if (byte <= 0xA0)
        return markText(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    return QString(QChar(byte)); // code page 1252 equals Latin-1 here
}

QString LineMonitor::render(QByteArrayView bytes, Format format)
{
    QString text;
    if (format == Format::Hex) {
        text = QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
        return text;
    }
    text.reserve(bytes.size() + 16);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            text.append(QChar(byte));
        else
            text.append(mark(byte));
    }
    return text;
}

QString LineMonitor::transcriptLine(const Line &line, Format format) const
{
    return QDateTime::fromMSecsSinceEpoch(line.time).toString(QStringLiteral("HH:mm:ss.zzz")) +
           (line.direction == Direction::In ? QStringLiteral(" < ") : QStringLiteral(" > ")) +
           render(bytes(line), format);
}

QString LineMonitor::transcript(Format format) const
{
    QString text = QStringLiteral("Empfangen: %1 Bytes, gesendet: %2 Bytes, XOFF empfangen: %3, "
                                  "durch XOFF angehalten: %4 ms, verworfen: %5 Bytes\n")
                       .arg(m_bytesIn)
                       .arg(m_bytesOut)
                       .arg(m_xoffReceived)
                       .arg(xoffHeldMilliseconds())
                       .arg(m_droppedBytes);
    for (const Line &line : m_lines) {
        text += transcriptLine(line, format);
        text += QLatin1Char('\n');
    }
    return text;
}

QByteArray LineMonitor::rawBytes(Direction direction) const
{
    QByteArray passed;
    for (const Line &line : m_lines)
        if (line.direction == direction)
            passed += bytes(line);
    return passed;
}

bool LineMonitor::saveTranscript(const QString &path, Format format, QString *error) const
{
    return writeFile(path, transcript(format).toUtf8(), error);
}

bool LineMonitor::saveRaw(const QString &path, Direction direction, QString *error) const
{
    return writeFile(path, rawBytes(direction), error);
}
