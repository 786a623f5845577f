#pragma once

#include "transfer/SendPreparation.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <deque>

struct MachineProfile;

// The lines of a program file as they go to the machine, read from the file while they are
// sent: a window of the file at a time, so that memory stays the same whatever the size.
// The preparation rules that look at the head of the program (marker line, start line with
// its program number, program name, the line to begin with) and at its tail (the closing end
// line is dropped) are applied to those parts as they pass; every line comes out exactly as
// in the queue that prepareSendQueue builds, from its first line to send to its last.
//
// A send may begin at a later line of the file ("Senden ab Zeile"): the head of the program
// still goes out as for the whole program (from the first line to send through the start
// line and the name line), then the file's lines from the chosen one on. Lines are counted
// from 1 as the editor shows them.
//
// A restart ("Senden ab Satz") puts lines of its own between the head and the chosen line:
// they go out as any line of the file does, count as no file line (number 0) and leave the
// progress where the head left it.
class SendLineStream
{
public:
    using Result = PreparedQueue::Result;

    // A file that is read whole at opening: its progress is counted in lines, as for a
    // prepared queue; a longer one in bytes of the file.
    static constexpr qint64 WholeFileBytes = 1 << 20;

    SendLineStream() = default;
    SendLineStream(const SendLineStream &) = delete;
    SendLineStream &operator=(const SendLineStream &) = delete;

    // Looks up the file `name` as prepareSendQueue does, opens it and reads up to the start
    // line. Ready when there is something to send; the file stays open until close() or the
    // next open(). `fromLine` is the file line to go on with after the head (1: everything);
    // `afterHead` are lines sent between the head and that line.
    Result open(const MachineProfile &profile, const QString &name, qint64 fromLine = 1,
                SendFileScope scope = SendFileScope::FollowLinks, const QStringList &afterHead = {});
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_path; }
    // Why the file could not be read, at opening or while it was sent.
    QString errorString() const { return m_error; }
    bool readFailed() const { return m_readFailed; }

    // Takes the next line to send into `line`; false at the end of the program or when the
    // file cannot be read any more (readFailed()).
    bool next(QString &line);
    // True when next() has no line left (the end of the program, or a read failure).
    bool atEnd();

    // The line last taken by next(): its number in the file (0 for a name line that the
    // preparation inserts) and its text.
    qint64 lineNumber() const { return m_lineNumber; }
    const QString &lineText() const { return m_lineText; }
    // Lines taken by next() so far.
    qint64 linesTaken() const { return m_linesTaken; }
    // Bytes of those lines with their line ends, as they go to the machine.
    qint64 bytesTaken() const { return m_bytesTaken; }

    // Progress of the line last taken, as the pair progressPosition expects: its index in the
    // prepared queue and the index of the last line for a file read whole, else the bytes of
    // the file read up to the end of the line and the file's size.
    qint64 progressIndex() const { return m_progressIndex; }
    qint64 progressLast() const { return m_progressLast; }
    // Whether the progress counts lines (a file read whole) rather than bytes.
    bool countsLines() const { return m_countLines; }

private:
    struct Line
    {
        QString text;
        qint64 number = 0;      // in the file, from 1; 0 for an inserted name line
        qint64 endByte = 0;     // file offset after the line and its line break
        bool head = false;      // part of the program's head: sent whatever fromLine says
        bool afterHead = false; // a line given to open(), sent after the head
    };

    bool readRawLine(QByteArray &bytes, qint64 &endByte);
    bool fillBuffer();
    bool fetchLine(Line &line);
    void applyMarker(Line &line);
    bool prepareNext();
    qint64 countWholeFile();

    QFile m_file;
    QString m_path;
    QString m_error;
    bool m_readFailed = false;

    // The read window.
    QByteArray m_buffer;
    qsizetype m_pos = 0;       // the next line begins here
    qsizetype m_scan = 0;      // searched for a line break up to here
    qint64 m_bufferOffset = 0; // file offset of m_buffer[0]
    bool m_fileEnd = false;    // the file has been read to its end (or to a NUL)
    qint64 m_rawNumber = 0;    // file lines read so far

    // One file line read ahead, to know whether a line is the last one.
    bool m_haveAhead = false;
    Line m_ahead;

    // Settings taken at opening.
    QString m_endCharText;
    QString m_sendName;
    QString m_name;
    bool m_markerDone = false;
    qint64 m_fromLine = 1;

    std::deque<Line> m_pending; // the head, waiting to be taken
    qint64 m_startNumber = 0;   // file line of the start line
    bool m_nameInserted = false;

    qint64 m_lineNumber = 0;
    QString m_lineText;
    qint64 m_linesTaken = 0;
    qint64 m_bytesTaken = 0;
    qint64 m_lineEndBytes = 0;
    qint64 m_progressIndex = 0;
    qint64 m_progressLast = 0;
    bool m_countLines = false;
    qint64 m_fileSize = 0;
};
