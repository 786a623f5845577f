#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

// The lines of one reception as they go into the file: code page 1252 bytes, each line
// followed by Cr Lf. Kept in blocks of BlockSize that are filled one after the other, so
// that a large program costs little more memory than its own size and is never copied
// while it grows.
class ReceivedLineList
{
public:
    static constexpr qsizetype BlockSize = 1024 * 1024;

    ReceivedLineList();
    void append(const QString &line);
    void clear();
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The bytes of the file, in pieces to be written one after the other.
    const QList<QByteArray> &blocks() const { return m_blocks; }
    QByteArray fileContent() const; // the blocks joined
    QStringList lines() const;      // decoded, one entry per line

private:
    QList<QByteArray> m_blocks;
    qsizetype m_count = 0;
    QStringEncoder m_encoder;
};

// The kind of the last control-character event (Cr, Lf, NUL) since the last data character.
enum class LastControlKind { None, CRT, LFD, NUL };

// Everything the receive path keeps between serial events; owned by the main window for
// the whole run.
struct ReceptionState
{
    QString LineBuffer;             // characters of the line being assembled
    ReceivedLineList ReceivedLines; // header line, then the received lines
    QString NcName;                 // text after StartCncName
    QString ProgramName;            // program name found; after the end: the built file name
    bool Receiving = false;
    bool EndFound = false;        // a program-end line came and no data line after it
    bool IsRequest = false;       // the NC name equals RequestName
    bool NcSearchPending = false; // every completed line is tested for StartCncName
    bool NcInThisLine = false;    // the names are taken from the line now being completed
    bool ProgramNameNext = false; // the program name is taken (again) from the next line
    LastControlKind LastControl = LastControlKind::None;
    int EndWaitTicks = 0; // end-wait after a program-end line
};
