#include "transfer/MachineFleet.h"

#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "platform/PlatformPaths.h"
#include "transfer/TransferSession.h"

#include <algorithm>

MachineFleet::MachineFleet(const TickClock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

MachineFleet::~MachineFleet()
{
    // Sessions go before their profiles (each member's own order), newest first.
    while (!m_members.empty())
        m_members.pop_back();
}

QStringList MachineFleet::serveAlwaysOnMachines()
{
    QStringList refusals;
    for (const QString &machine : readMachineList(SettingsRoot::User)) {
        if (serves(machine))
            continue;
        try {
            if (!readAlwaysOn(SettingsRoot::User, comPortKeyPath(machine)))
                continue;
        } catch (const SettingsError &error) {
            refusals << QStringLiteral("Maschine %1: %2").arg(machine, error.message());
            continue;
        }
        const QString refusal = serveStored(machine);
        if (!refusal.isEmpty())
            refusals << refusal;
    }
    return refusals;
}

QString MachineFleet::serve(const QString &machine)
{
    return serveStored(storedMachineName(machine));
}

QString MachineFleet::serveStored(const QString &name)
{
    if (serves(name))
        return QString();
    auto member = std::make_unique<Member>();
    MachineProfile &profile = member->profile;
    profile.MachineName = name;
    if (!profileKeyExists(SettingsRoot::User, optionsKeyPath(name)))
        return QStringLiteral("Maschine %1 ist nicht definiert.").arg(name);
    try {
        readOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(name));
        readNumberingGroup(profile, SettingsRoot::User, optionsKeyPath(name));
        computeDerivedValues(profile);
        readComPortGroup(profile, SettingsRoot::User, comPortKeyPath(name));
    } catch (const SettingsError &error) {
        return QStringLiteral("Maschine %1: %2").arg(name, error.message());
    }
    const QString holder = machineOnPort(profile.ComPort, member->currentDevice(), name);
    if (!holder.isEmpty())
        return QStringLiteral("Maschine %1: %2").arg(name, portTakenMessage(profile.ComPort, holder));

    member->session = std::make_unique<TransferSession>(profile, m_clock);
    member->session->setObjectName(QStringLiteral("session ") + name);
    TransferSession *session = member->session.get();
    m_members.push_back(std::move(member));
    emit machineServed(name);
    // Served from now on: the port opens (start looks at once) while the next machines are
    // still being read.
    session->start();
    return QString();
}

void MachineFleet::release(const QString &machine, const QString &reason)
{
    const auto it = find(machine);
    if (it == m_members.end())
        return;
    emit machineReleased((*it)->profile.MachineName);
    TransferSession &session = *(*it)->session;
    session.endReceptionCutOff(reason, true);
    session.closePort();
    m_members.erase(it);
}

std::vector<std::unique_ptr<MachineFleet::Member>>::const_iterator
MachineFleet::find(const QString &machine) const
{
    return std::find_if(m_members.begin(), m_members.end(), [&](const auto &member) {
        return sameMachineName(member->profile.MachineName, machine);
    });
}

bool MachineFleet::serves(const QString &machine) const
{
    return find(machine) != m_members.end();
}

QStringList MachineFleet::machines() const
{
    QStringList names;
    for (const auto &member : m_members)
        names << member->profile.MachineName;
    return names;
}

TransferSession *MachineFleet::session(const QString &machine) const
{
    const auto it = find(machine);
    return it != m_members.end() ? (*it)->session.get() : nullptr;
}

MachineProfile *MachineFleet::profile(const QString &machine) const
{
    const auto it = find(machine);
    return it != m_members.end() ? &(*it)->profile : nullptr;
}

QList<TransferSession *> MachineFleet::sessions() const
{
    QList<TransferSession *> all;
    for (const auto &member : m_members)
        all << member->session.get();
    return all;
}

QString MachineFleet::machineOnPort(int comNumber, const QString &except) const
{
    return machineOnPort(comNumber, PlatformPaths::serialDeviceName(comNumber), except);
}

QString MachineFleet::machineOnPort(int comNumber, const QString &device, const QString &except) const
{
    for (const auto &member : m_members) {
        const MachineProfile &profile = member->profile;
        if (sameMachineName(profile.MachineName, except))
            continue;
        if (profile.ComPort == comNumber || (!device.isEmpty() && member->currentDevice() == device))
            return profile.MachineName;
    }
    return QString();
}

const QString &MachineFleet::Member::currentDevice()
{
    if (deviceComPort != profile.ComPort) {
        deviceComPort = profile.ComPort;
        device = PlatformPaths::serialDeviceName(profile.ComPort);
    }
    return device;
}

QString MachineFleet::portTakenMessage(int comNumber, const QString &holder)
{
    return QStringLiteral("Die Schnittstelle COM%1 bedient schon die Maschine %2 (Immer bereit). "
                          "Zwei Maschinen können nicht an einer Schnittstelle hängen.")
        .arg(comNumber)
        .arg(holder);
}
