#include "transfer/JournalFlushRound.h"

#include "transfer/ReceptionJournal.h"

#include <QCoreApplication>
#include <QPointer>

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
    if (m_journals.isEmpty())
        m_timer.stop();
}

void JournalFlushRound::run()
{
    // All writes first, then the syncs: the disk gets the round's data at once. A journal
    // may give up while it writes: go over a copy.
    const QList<ReceptionJournal *> journals = m_journals;
    for (ReceptionJournal *journal : journals)
        if (m_journals.contains(journal))
            journal->writeNew();
    if (++m_round < roundsPerSync(m_journals.size()))
        return;
    m_round = 0;
    for (ReceptionJournal *journal : std::as_const(m_journals))
        journal->sync(); // each syncs only what it wrote since its last sync
}

int JournalFlushRound::roundsPerSync(qsizetype journals)
{
    return journals > 128 ? 4 : journals > 32 ? 2 : 1;
}
