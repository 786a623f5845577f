#pragma once

#include "library/MachineProfile.h"
#include "transfer/MachineLineStatus.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The lines of machines that no session serves, as their stored settings describe them:
// port, device, logbook and "Immer bereit", the line closed. Reading a machine's settings
// opens the settings store several times (about a millisecond each), too slow to repeat for
// every machine every second; so each machine is read once and kept, and every look reads
// the one read longest ago again, so that a change made elsewhere shows within a round.
class StoredMachineLines
{
public:
    // One machine's line, read now. Read as a machine switch reads the settings, into a copy
    // of `baseline`: values the machine has not stored are the baseline's, its name and the
    // values derived from it are its own. A value that cannot be read is told in `message`.
    static MachineLineStatus read(const QString &machine, const MachineProfile &baseline);

    // The lines of `machines`, in their order: those not known yet are read, and one known
    // line (the oldest) is read again. Machines not named are forgotten, so a machine that
    // was served meanwhile is read afresh when it is asked for again.
    QList<MachineLineStatus> lines(const QStringList &machines, const MachineProfile &baseline);

private:
    struct Entry
    {
        MachineLineStatus line;
        quint64 readAt = 0; // the look that read it
    };

    QHash<QString, Entry> m_entries;
    quint64 m_looks = 0;
};
