#include "transfer/StoredMachineLines.h"

#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "platform/PlatformPaths.h"
#include "versions/SentProgramRecord.h"

#include <QSet>

MachineLineStatus StoredMachineLines::read(const QString &machine, const MachineProfile &baseline)
{
    MachineLineStatus line;
    line.machine = machine;
    MachineProfile profile = baseline;
    profile.MachineName = storedMachineName(machine);
    try {
        readOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName));
        readComPortGroup(profile, SettingsRoot::User, comPortKeyPath(profile.MachineName));
    } catch (const SettingsError &error) {
        line.message = error.message();
    }
    computeDerivedValues(profile);
    line.comNumber = profile.ComPort;
    line.device = PlatformPaths::serialDeviceName(profile.ComPort);
    line.state = LineState::Closed;
    line.logbookFile = profile.LogbookFile;
    line.sentRecordFile = SentProgramRecord::fileFor(profile);
    line.alwaysOn = profile.AlwaysOn;
    return line;
}

QList<MachineLineStatus> StoredMachineLines::lines(const QStringList &machines,
                                                   const MachineProfile &baseline)
{
    ++m_looks;
    const QSet<QString> named(machines.cbegin(), machines.cend());
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = named.contains(it.key()) ? std::next(it) : m_entries.erase(it);

    // The oldest known line, read again below.
    QString oldest;
    quint64 oldestRead = m_looks;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->readAt < oldestRead) {
            oldest = it.key();
            oldestRead = it->readAt;
        }
    }

    QList<MachineLineStatus> found;
    for (const QString &machine : machines) {
        auto entry = m_entries.find(machine);
        if (entry == m_entries.end() || machine == oldest) {
            entry = m_entries.insert(machine, Entry{read(machine, baseline), m_looks});
            if (machine == oldest)
                oldest.clear(); // a machine listed twice is read once
        }
        found.append(entry->line);
    }
    return found;
}
