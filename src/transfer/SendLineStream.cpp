#include "transfer/SendLineStream.h"

#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "transfer/SendTextRoutines.h"

#include <QStringList>

namespace {

// How much of a long file is read at a time.
constexpr qint64 ReadBytes = 64 * 1024;

const QString MarkerText = QStringLiteral("(&%");

// The same text as Cp1252::Decode, through the lookup table: this runs for every line of
// programs of millions of lines.
QString DecodeLine(const char *bytes, qsizetype size)
{
    const auto &table = Cp1252::lookupTables().toUnicode;
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

} // namespace

void SendLineStream::close()
{
    m_file.close();
    m_buffer = QByteArray();
    m_pending.clear();
    m_ahead = Line();
}

SendLineStream::Result SendLineStream::open(const MachineProfile &profile, const QString &name,
                                            qint64 fromLine, SendFileScope scope,
                                            const QStringList &afterHead)
{
    close();
    m_path = locateSendFile(profile, name, scope);
    m_error.clear();
    m_readFailed = false;
    m_pos = 0;
    m_scan = 0;
    m_bufferOffset = 0;
    m_fileEnd = false;
    m_rawNumber = 0;
    m_haveAhead = false;
    m_endCharText = profile.EndCharText;
    m_sendName = profile.SendName;
    m_name = name;
    m_markerDone = false;
    m_fromLine = fromLine;
    m_startNumber = 0;
    m_nameInserted = false;
    m_lineNumber = 0;
    m_lineText.clear();
    m_linesTaken = 0;
    m_bytesTaken = 0;
    m_lineEndBytes = profile.SendLineEnd.size();
    m_progressIndex = 0;
    m_progressLast = 0;
    if (m_path.isEmpty())
        return Result::FileNotFound;
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return Result::Unreadable;
    }
    m_fileSize = m_file.size();
    m_countLines = m_fileSize <= WholeFileBytes;
    qint64 queueSize = 0;
    if (m_countLines) {
        queueSize = countWholeFile();
        if (m_readFailed) {
            close();
            return Result::Unreadable;
        }
    }

    // Up to the start line: the first line holding StartCncName, after the marker line has
    // been filled in (the filled-in marker line can be the start line).
    if (profile.StartCncName.isEmpty()) {
        close();
        return Result::NoStartLine;
    }
    Line previous;
    bool havePrevious = false;
    Line start;
    for (;;) {
        if (!fetchLine(start)) {
            close();
            return m_readFailed ? Result::Unreadable : Result::NoStartLine;
        }
        applyMarker(start);
        if (start.text.contains(profile.StartCncName))
            break;
        previous = std::move(start);
        havePrevious = true;
    }
    m_startNumber = start.number;
    start.text = numberStartLine(start.text, name, profile);
    start.head = true;

    // The name goes into the start line or the line after it, or a line is inserted: the
    // rules of the whole queue, run on the start line and the one after it.
    Line following;
    const bool haveFollowing = fetchLine(following);
    if (m_readFailed) {
        close();
        return Result::Unreadable;
    }
    if (haveFollowing)
        applyMarker(following);
    QStringList window{start.text};
    if (haveFollowing)
        window.append(following.text);
    placeProgramName(window, 0, name, profile);
    start.text = window.at(0);

    if (havePrevious && firstLineToSend(1, profile) == 0) {
        previous.head = true;
        m_pending.push_back(std::move(previous));
    }
    const qint64 startEnd = start.endByte;
    m_pending.push_back(std::move(start));
    if (window.size() == 3) {
        m_nameInserted = true;
        Line nameLine;
        nameLine.text = window.at(1);
        nameLine.endByte = startEnd;
        nameLine.head = true;
        m_pending.push_back(std::move(nameLine));
        following.text = window.at(2);
    } else if (haveFollowing) {
        // The line after the start line holds the name when the start character is the
        // start line alone: it belongs to the head.
        following.head = profile.AddName && profile.StartChar == profile.StartCncName;
        following.text = window.at(1);
    }
    if (haveFollowing)
        m_pending.push_back(std::move(following));

    // The lines given for after the head follow its last line.
    auto insertAt = m_pending.begin();
    for (auto line = m_pending.begin(); line != m_pending.end(); ++line)
        if (line->head)
            insertAt = line + 1;
    const qint64 headEnd = (insertAt - 1)->endByte;
    for (const QString &text : afterHead) {
        Line inserted;
        inserted.text = text;
        inserted.endByte = headEnd;
        inserted.head = true;
        inserted.afterHead = true;
        insertAt = m_pending.insert(insertAt, std::move(inserted)) + 1;
    }

    if (m_countLines)
        m_progressLast = queueSize + (m_nameInserted ? 1 : 0) - 1;
    else
        m_progressLast = m_fileSize;
    return Result::Ready;
}

// Reads the whole (short) file into the window and counts the lines of the queue that
// prepareSendQueue would build, before the name line: the file's lines less a closing end
// line.
qint64 SendLineStream::countWholeFile()
{
    const QByteArray bytes = m_file.read(WholeFileBytes + 1);
    if (m_file.error() != QFileDevice::NoError) {
        m_readFailed = true;
        m_error = m_file.errorString();
        return 0;
    }
    m_buffer = bytes;
    m_fileEnd = true;
    const qsizetype nul = m_buffer.indexOf('\0');
    if (nul >= 0)
        m_buffer.truncate(nul);
    qint64 count = 0;
    qsizetype lastBegin = 0;
    qsizetype begin = 0;
    const qsizetype size = m_buffer.size();
    const char *data = m_buffer.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        ++count;
        lastBegin = begin;
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    if (begin < size) {
        ++count;
        lastBegin = begin;
    }
    if (count > 0 && !m_endCharText.isEmpty()) {
        qsizetype lastEnd = lastBegin;
        while (lastEnd < size && data[lastEnd] != '\r' && data[lastEnd] != '\n')
            ++lastEnd;
        if (DecodeLine(data + lastBegin, lastEnd - lastBegin).startsWith(m_endCharText))
            --count;
    }
    return count;
}

// Reads more of the file into the window, dropping what has been taken. False when nothing
// more came (end of the file, or a read failure).
bool SendLineStream::fillBuffer()
{
    if (m_fileEnd)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_bufferOffset += m_pos;
        m_scan -= m_pos;
        m_pos = 0;
    }
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + ReadBytes);
    const qint64 got = m_file.read(m_buffer.data() + had, ReadBytes);
    if (got < 0) {
        m_buffer.resize(had);
        m_readFailed = true;
        m_error = m_file.errorString();
        m_fileEnd = true;
        return false;
    }
    m_buffer.resize(had + got);
    if (got == 0) {
        m_fileEnd = true;
        return false;
    }
    // A NUL ends the text.
    const qsizetype nul = m_buffer.indexOf('\0', had);
    if (nul >= 0) {
        m_buffer.truncate(nul);
        m_fileEnd = true;
    }
    return true;
}

// The next line of the file as its bytes, split as SplitSendLines splits: at Cr Lf, Cr or
// Lf; a line break at the very end makes no empty last line.
bool SendLineStream::readRawLine(QByteArray &bytes, qint64 &endByte)
{
    for (;;) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = std::max(m_scan, m_pos);
        while (i < size && data[i] != '\r' && data[i] != '\n')
            ++i;
        if (i < size) {
            if (data[i] == '\r' && i + 1 == size && !m_fileEnd) {
                // Cr at the end of the window: a Lf may follow in the next read.
                m_scan = i;
                fillBuffer();
                continue;
            }
            bytes = QByteArray(data + m_pos, i - m_pos);
            qsizetype after = i + 1;
            if (data[i] == '\r' && after < size && data[after] == '\n')
                ++after;
            m_pos = after;
            m_scan = after;
            endByte = m_bufferOffset + after;
            ++m_rawNumber;
            return true;
        }
        m_scan = i;
        if (fillBuffer())
            continue;
        if (m_readFailed)
            return false;
        if (m_pos < m_buffer.size()) {
            bytes = QByteArray(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
            m_pos = m_buffer.size();
            m_scan = m_pos;
            endByte = m_bufferOffset + m_pos;
            ++m_rawNumber;
            return true;
        }
        return false;
    }
}

// The next line of the file, with the closing end line dropped: a last line that begins
// with the end character is not sent, since the end character follows the last line anyway.
bool SendLineStream::fetchLine(Line &line)
{
    const auto read = [this](Line &into) {
        QByteArray bytes;
        if (!readRawLine(bytes, into.endByte))
            return false;
        into.text = DecodeLine(bytes.constData(), bytes.size());
        into.number = m_rawNumber;
        into.head = false;
        return true;
    };
    if (!m_haveAhead && !read(m_ahead))
        return false;
    line = std::move(m_ahead);
    m_haveAhead = read(m_ahead);
    if (!m_haveAhead && !m_readFailed && !m_endCharText.isEmpty() && line.text.startsWith(m_endCharText))
        return false;
    return true;
}

void SendLineStream::applyMarker(Line &line)
{
    if (m_markerDone || !line.text.contains(MarkerText))
        return;
    QStringList one{line.text};
    replaceMarkerLine(one, m_sendName, m_name);
    line.text = one.at(0);
    m_markerDone = true;
}

// Makes the front of m_pending the next line to send; false when there is none.
bool SendLineStream::prepareNext()
{
    while (!m_pending.empty()) {
        const Line &front = m_pending.front();
        if (front.head || front.number >= m_fromLine)
            return true;
        m_pending.pop_front();
    }
    if (!m_file.isOpen())
        return false;
    Line line;
    while (fetchLine(line)) {
        applyMarker(line);
        if (line.number >= m_fromLine) {
            m_pending.push_back(std::move(line));
            return true;
        }
    }
    return false;
}

bool SendLineStream::atEnd()
{
    return !prepareNext();
}

bool SendLineStream::next(QString &line)
{
    if (!prepareNext())
        return false;
    Line taken = std::move(m_pending.front());
    m_pending.pop_front();
    m_lineNumber = taken.number;
    ++m_linesTaken;
    m_bytesTaken += taken.text.size() + m_lineEndBytes;
    // A line given for after the head leaves the progress where the head left it.
    if (!taken.afterHead && m_countLines)
        m_progressIndex = taken.number == 0
                              ? m_startNumber
                              : taken.number - 1 + (m_nameInserted && taken.number > m_startNumber ? 1 : 0);
    else if (!taken.afterHead)
        m_progressIndex = taken.endByte;
    m_lineText = taken.text;
    line = std::move(taken.text);
    return true;
}
