#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class ReceptionJournal;

// Writes the running reception journals of the program in one round every interval and
// then forces them to the disk together: a shop of hundreds of receiving machines needs one
// timer, not one per machine. The syncs stay on the event loop's thread: on a thread of
// their own they took three times the CPU (measured with 256 machines), and a countdown of
// silence that falls due meanwhile still sees the bytes that came in time.
//
// Every round writes (a crash of the program loses nothing written); the syncs, which cost a
// context switch and a disk flush each, come every round while few journals run and less
// often for a shop of many receiving machines: every second round above 32 journals, every
// fourth above 128. A power cut then loses at most the last two seconds of each reception.
class JournalFlushRound : public QObject
{
    Q_OBJECT
public:
    explicit JournalFlushRound(int intervalMs, QObject *parent = nullptr);
    ~JournalFlushRound() override;

    // The round of the program's journals (of the main thread), made on first use.
    static JournalFlushRound &shared();

    void add(ReceptionJournal *journal);
    void remove(ReceptionJournal *journal);
    bool contains(ReceptionJournal *journal) const { return m_journals.contains(journal); }

    // Runs a round at once: writes what every journal has new, and syncs what is due.
    void run();

    // How many rounds go by between syncs while `journals` journals run.
    static int roundsPerSync(qsizetype journals);

private:
    QList<ReceptionJournal *> m_journals;
    int m_round = 0;
    QTimer m_timer;
};
