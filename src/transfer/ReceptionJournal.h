#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class JournalFlushRound;
class ReceivedLineList;

// A copy on disk of the reception that is running, so that a crash, a kill or a power cut
// loses at most the last half second of it. While a reception runs, the bytes of its
// completed lines (exactly as the stored program will hold them) are appended to a journal
// file of the machine every FlushIntervalMs and forced to the disk; the file goes when the
// program has been stored. A journal that is still there at the next start is a reception
// that never ended: Leftovers() finds it.
//
// Writing costs one write per interval, whatever the number of lines, and one sync shared
// with every other journal of the program (JournalFlushRound); nothing is done per line. A
// journal that cannot be written is given up for that reception without disturbing it.
class ReceptionJournal : public QObject
{
    Q_OBJECT
public:
    static constexpr int FlushIntervalMs = 500;

    explicit ReceptionJournal(QObject *parent = nullptr);
    ~ReceptionJournal() override;

    // The folder "Empfangsjournal" in the program's data folder, where the journals lie.
    static QString defaultFolder();

    // The folder of the journals; empty (the default) keeps none.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // A reception of `machine` has begun; `lines` (alive until End) holds its lines.
    void start(const QString &machine, const ReceivedLineList &lines);
    // Writes the lines completed since the last write and forces them to the disk.
    void flush();
    // Writes the lines completed since the last write, without the sync; true when anything
    // was written. The round of all journals calls this and syncs them together.
    bool writeNew();
    // Forces what was written onto the disk, so that a power cut does not take it.
    void sync();
    // The round that writes this journal (the program's shared one unless set before start).
    void setFlushRound(JournalFlushRound *round);
    // The reception is over. With `stored`, its program is safe elsewhere and the journal
    // goes; otherwise it stays for the next start.
    void finish(bool stored);

    bool isRunning() const { return m_lines != nullptr; }
    QString path() const { return m_file.fileName(); }

    // A journal left behind by a reception that never ended.
    struct Leftover
    {
        QString Path;
        QString Machine;
        QByteArray Content; // whole lines only
        QDateTime LastWritten;
    };
    static QList<Leftover> leftovers(const QString &folder);

private:
    void giveUp();
    void leaveRound();

    QString m_folder;
    const ReceivedLineList *m_lines = nullptr;
    QFile m_file;
    std::unique_ptr<QLockFile> m_lock; // held while the reception runs
    qint64 m_written = 0;              // bytes of m_lines already in the file
    qint64 m_synced = 0;               // of those, forced to the disk
    QPointer<JournalFlushRound> m_round;
};
