#include "transfer/JournalFlushRound.h"

#include "transfer/ReceptionJournal.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

JournalFlushRound::JournalFlushRound(int intervalMs, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &JournalFlushRound::run);
}

JournalFlushRound::~JournalFlushRound() = default;

JournalFlushRound &JournalFlushRound::shared()
{
    // A child of the application, so that its timer goes before the application does.
    static QPointer<JournalFlushRound> round;
    if (!round)
        round = new JournalFlushRound(ReceptionJournal::FlushIntervalMs, QCoreApplication::instance());
    return *round;
}

void JournalFlushRound::add(ReceptionJournal *journal)
{
    if (!m_journals.contains(journal))
        m_journals << journal;
    if (!m_timer.isActive())
        m_timer.start();
}

void JournalFlushRound::remove(ReceptionJournal *journal)
{
    m_journals.removeAll(journal);
    m_unsynced.removeAll(journal);
    if (m_journals.isEmpty())
        m_timer.stop();
}

void JournalFlushRound::run()
{
    // All writes first, then the syncs: the disk gets the round's data at once. A journal
    // may give up while it writes: go over a copy.
    const QList<ReceptionJournal *> journals = m_journals;
    for (ReceptionJournal *journal : journals)
        if (m_journals.contains(journal) && journal->writeNew() && !m_unsynced.contains(journal))
            m_unsynced << journal;
    if (++m_round % roundsPerSync(m_journals.size()) == 0)
        syncAll();
}

void JournalFlushRound::syncAll()
{
    m_round = 0;
    const QList<ReceptionJournal *> due = std::exchange(m_unsynced, {});
    for (ReceptionJournal *journal : due)
        if (m_journals.contains(journal))
            journal->sync();
}

int JournalFlushRound::roundsPerSync(qsizetype journals)
{
    return journals > 128 ? 4 : journals > 32 ? 2 : 1;
}
