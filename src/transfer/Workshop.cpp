#include "transfer/Workshop.h"

#include "library/Logbook.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "transfer/MachineFleet.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/SessionsEnd.h"
#include "transfer/TransferSession.h"

namespace {
const QString FirstMachine = QStringLiteral("Standard");
const QString MachineSwitch = QStringLiteral("Maschinenwechsel");
} // namespace

Workshop::Workshop(const TickClock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_ownProfile.MachineName = FirstMachine;
    m_ownSession = new TransferSession(m_ownProfile, clock, this);
    m_ownSession->setObjectName(QStringLiteral("session"));
    m_shown = m_ownSession;
    watchSession(m_ownSession, QString());
    m_fleet = new MachineFleet(clock, this);
    m_fleet->setObjectName(QStringLiteral("fleet"));
    connect(m_fleet, &MachineFleet::machineServed, this,
            [this](const QString &machine) { watchSession(m_fleet->session(machine), machine); });
    m_closeWait = new TickAlarm(clock, this);
    connect(m_closeWait, &TickAlarm::reached, this, &Workshop::onCloseWaitTick);
    // A logbook that cannot be written is told once; its lines wait.
    setLogbookProblemObserver([this](const QString &message) { emit logbookProblem(message); });
}

Workshop::~Workshop()
{
    setLogbookProblemObserver({});
    if (m_closeStage == CloseStage::Draining)
        finishCloseNow();
}

MachineProfile &Workshop::shownProfile()
{
    return *m_shownProfile;
}

const MachineProfile &Workshop::shownProfile() const
{
    return *m_shownProfile;
}

QList<TransferSession *> Workshop::sessions() const
{
    return QList<TransferSession *>{m_ownSession} + m_fleet->sessions();
}

// ---- start ----

void Workshop::startWithShownMachine()
{
    // On the first run only the key of "Standard" is looked at. A store that cannot be
    // written (a read-only or full configuration folder) is told once.
    QString writeError;
    if (!profileKeyExists(SettingsRoot::User, optionsKeyPath(FirstMachine))) {
        setProfileDefaults(m_ownProfile, FirstMachine);
        writeStartupMachine(m_ownProfile, SettingsRoot::User, StartupKeyPath, &writeError);
        writeOptionsGroup(m_ownProfile, SettingsRoot::User, optionsKeyPath(FirstMachine));
        writeComPortGroup(m_ownProfile, SettingsRoot::User, comPortKeyPath(FirstMachine));
    }

    // The machine used last, in its stored spelling, which is written back.
    readMachineList();
    readStartupMachineName(m_ownProfile);
    if (writeError.isEmpty())
        writeStartupMachine(m_ownProfile, SettingsRoot::User, StartupKeyPath, &writeError);
    reportUnsaved(writeError);

    // A failed read is reported and the start goes on, so that the window stays usable; the
    // values not read keep what they had.
    try {
        readOptionsGroup(m_ownProfile, SettingsRoot::User, optionsKeyPath(m_ownProfile.MachineName));
    } catch (const SettingsError &error) {
        emit errorOccurred(QString(), error.message());
    }
    computeDerivedValues(m_ownProfile);
    bool lineSettingsRead = true;
    try {
        readComPortGroup(m_ownProfile, SettingsRoot::User, comPortKeyPath(m_ownProfile.MachineName));
    } catch (const SettingsError &error) {
        lineSettingsRead = false;
        emit errorOccurred(QString(), error.message());
    }

    // The always-on machines are served from now on; the port of the machine shown gets its
    // settings, and the port watch opens it once it exists.
    const QStringList refusals = m_fleet->serveAlwaysOnMachines();
    startShownSession(lineSettingsRead);
    emit shownMachineChanged(shownProfile().MachineName);
    if (!refusals.isEmpty())
        emit errorOccurred(QString(), refusals.join(QLatin1Char('\n')));
}

QStringList Workshop::startAlwaysOnMachines()
{
    readMachineList();
    return m_fleet->serveAlwaysOnMachines();
}

QList<RescuedReception> Workshop::rescueInterruptedReceptions()
{
    return m_ownSession->rescueInterruptedReceptions();
}

void Workshop::readMachineList()
{
    m_machines = listedMachineNames(::readMachineList(SettingsRoot::User));
    emit machineListChanged(m_machines);
}

void Workshop::startShownSession(bool lineSettingsRead)
{
    if (TransferSession *served = m_fleet->session(m_ownProfile.MachineName)) {
        attach(served, m_fleet->profile(m_ownProfile.MachineName));
        return;
    }
    if (!lineSettingsRead) {
        // Half-read line settings could talk to the machine at the wrong speed: the port
        // stays closed until the settings are corrected or another machine is chosen.
        emit statusChanged(StatusPanel::Activity, QStringLiteral("Schnittstelle geschlossen"));
        emit statusChanged(
            StatusPanel::Detail,
            QStringLiteral("Schnittstellen-Einstellungen von %1 nicht lesbar").arg(m_ownProfile.MachineName));
        return;
    }
    m_ownSession->start();
    refuseTakenPort();
}

// ---- the machines ----

Workshop::Switch Workshop::checkSwitchTo(const QString &name)
{
    // A machine of the own session keeps its port while it transfers; an always-on machine
    // goes on without being shown.
    if (showsOwnSession() && m_ownSession->refuseWhileTransferring(MachineSwitch))
        return Switch::Busy;
    const QString problem = machineNameProblem(name);
    if (!problem.isEmpty()) {
        emit statusChanged(StatusPanel::Activity, QStringLiteral("Ungültiger Maschinenname"));
        emit statusChanged(StatusPanel::Detail, problem);
        return Switch::Refused;
    }
    // Only a machine of the list is switched to; a typo would otherwise become a machine of
    // its own (and the start machine) without ever being defined.
    if (!containsMachineName(m_machines, name)) {
        emit statusChanged(StatusPanel::Detail,
                           QStringLiteral("Maschine %1 nicht vorhanden – mit Maschine/Definieren anlegen")
                               .arg(name.trimmed()));
        return Switch::Refused;
    }
    return Switch::Allowed;
}

bool Workshop::switchTo(const QString &name)
{
    return showMachine(name, false);
}

bool Workshop::define(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    // A transfer may have begun since the name was asked for.
    if (showsOwnSession() && m_ownSession->refuseWhileTransferring(MachineSwitch))
        return false;
    const QString problem = machineNameProblem(name);
    if (!problem.isEmpty()) {
        emit errorOccurred(QString(), problem);
        return false;
    }
    showMachine(name, true);
    // A name defined again, in any case, is the machine stored: it is listed once.
    if (!containsMachineName(m_machines, shownProfile().MachineName)) {
        m_machines.append(shownProfile().MachineName);
        sortMachineNames(m_machines);
        emit machineListChanged(m_machines);
    }
    return true;
}

bool Workshop::showMachine(const QString &name, bool define)
{
    QString writeError;
    m_comPortUnsaved = false;
    // The profile read is the own session's; an always-on machine shows its fleet profile.
    if (!showsOwnSession())
        m_ownProfile = shownProfile();
    try {
        if (define)
            defineMachineProfile(m_ownProfile, name, &writeError);
        else
            switchMachineProfile(m_ownProfile, name, &writeError);
    } catch (const SettingsError &error) {
        // The port keeps its settings and stays as it was.
        reportUnreadable(error);
        return false;
    }
    reportUnsaved(writeError);
    const QString machine = m_ownProfile.MachineName;
    if (TransferSession *served = m_fleet->session(machine)) {
        // An always-on machine: its session runs already, with its profile.
        if (showsOwnSession())
            m_ownSession->closePort(); // the machine left is not always on: its port closes
        attach(served, m_fleet->profile(machine));
    } else {
        attach(m_ownSession, &m_ownProfile);
        m_ownSession->reloadPortSettings();
        refuseTakenPort();
    }
    emit shownMachineChanged(machine);
    return true;
}

// The own session does not open a port that an always-on machine serves.
void Workshop::refuseTakenPort()
{
    const QString holder = m_fleet->machineOnPort(m_ownProfile.ComPort, m_ownProfile.MachineName);
    if (holder.isEmpty())
        return;
    const QString message = MachineFleet::portTakenMessage(m_ownProfile.ComPort, holder);
    m_ownSession->holdClosed(message);
    emit statusChanged(StatusPanel::Activity, QStringLiteral("Schnittstelle belegt"));
    emit statusChanged(StatusPanel::Detail, message);
}

Workshop::Removal Workshop::checkRemoval()
{
    if (m_shown->refuseWhileTransferring(QStringLiteral("Entfernen")))
        return Removal::Busy;
    return canRemoveMachine() ? Removal::Allowed : Removal::LastMachine;
}

// Counted in the store, where each machine is one key whatever the list shows.
bool Workshop::canRemoveMachine() const
{
    return ::readMachineList(SettingsRoot::User).size() > 1;
}

bool Workshop::removeShownMachine()
{
    const QString name = shownProfile().MachineName;
    QStringList rest = m_machines;
    qsizetype at = -1;
    for (qsizetype i = 0; i < rest.size() && at < 0; ++i)
        if (sameMachineName(rest.at(i), name))
            at = i;
    if (at >= 0)
        rest.removeAt(at);
    if (rest.isEmpty())
        return false;
    const QString next = rest.at(at >= 0 && at < rest.size() ? at : rest.size() - 1);
    QString writeError;
    if (!removeMachineKey(SettingsRoot::User, name, &writeError)) {
        reportUnsaved(writeError);
        return false; // the machine stays, as the store still holds it
    }
    readMachineList();
    if (m_fleet->serves(name)) {
        m_ownProfile = shownProfile();
        attach(m_ownSession, &m_ownProfile);
        m_fleet->release(name, QStringLiteral("Maschine entfernt"));
    }
    showMachine(next, false);
    emit statusChanged(StatusPanel::Detail, QStringLiteral("Maschine %1 entfernt").arg(name));
    return true;
}

// The window begins to show `session`; its reports go to the window from now on.
void Workshop::attach(TransferSession *session, MachineProfile *profile)
{
    m_shownProfile = profile;
    if (session == m_shown)
        return;
    m_shown = session;
    emit shownSessionChanged(session);
}

// Every session's errors reach the operator, also those of a machine not shown (named then).
// They come from inside a serial event: they are told once that event is over.
void Workshop::watchSession(TransferSession *session, const QString &machine)
{
    connect(
        session, &TransferSession::errorOccurred, this,
        [this, session, machine](const QString &message) {
            emit errorOccurred(session == m_shown ? QString() : machine, message);
        },
        Qt::QueuedConnection);
}

// ---- settings ----

MachineProfile Workshop::transferSettingsToEdit() const
{
    MachineProfile candidate = shownProfile();
    readOptionsGroup(candidate, SettingsRoot::Machine, optionsKeyPath(candidate.MachineName));
    return candidate;
}

void Workshop::applyTransferSettings(const MachineProfile &chosen)
{
    MachineProfile &profile = shownProfile();
    profile = chosen;
    QString writeError;
    writeOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName), &writeError);
    reportUnsaved(writeError);
    computeDerivedValues(profile);
    m_shown->startCharChanged();
    emit shownMachineChanged(profile.MachineName);
}

void Workshop::applyNumberingSettings(const MachineProfile &chosen)
{
    MachineProfile &profile = shownProfile();
    profile = chosen;
    QString writeError;
    writeNumberingGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName), &writeError);
    reportUnsaved(writeError);
}

MachineProfile Workshop::serialSettingsToEdit()
{
    MachineProfile candidate = shownProfile();
    try {
        if (!m_comPortUnsaved)
            readComPortGroup(candidate, SettingsRoot::User, comPortKeyPath(candidate.MachineName));
    } catch (const SettingsError &error) {
        emit errorOccurred(QString(), error.message());
    }
    return candidate;
}

bool Workshop::applySerialSettings(const MachineProfile &chosen)
{
    const QString holder = m_fleet->machineOnPort(chosen.ComPort, chosen.MachineName);
    if (!holder.isEmpty()) {
        emit errorOccurred(QString(), MachineFleet::portTakenMessage(chosen.ComPort, holder));
        return false;
    }
    QString writeError;
    m_comPortUnsaved =
        !writeComPortGroup(chosen, SettingsRoot::User, comPortKeyPath(chosen.MachineName), &writeError);
    reportUnsaved(writeError);
    const bool served = m_fleet->serves(chosen.MachineName);
    if (chosen.AlwaysOn && !served) {
        // From now on the machine is served whichever machine is shown.
        m_ownProfile = chosen;
        m_ownSession->closePort();
        const QString refusal = m_fleet->serve(chosen.MachineName);
        if (!refusal.isEmpty()) {
            emit errorOccurred(QString(), refusal);
            m_ownSession->reloadPortSettings();
            return true;
        }
        attach(m_fleet->session(chosen.MachineName), m_fleet->profile(chosen.MachineName));
    } else if (!chosen.AlwaysOn && served) {
        // Back to the own session, which serves the machine only while it is shown.
        m_ownProfile = chosen;
        attach(m_ownSession, &m_ownProfile); // before the fleet's session goes
        m_fleet->release(chosen.MachineName, QStringLiteral("Schnittstelle geschlossen"));
        m_ownSession->reloadPortSettings();
    } else {
        shownProfile() = chosen;
        m_shown->applyNewLineSettings();
    }
    return true;
}

void Workshop::reportUnreadable(const SettingsError &error)
{
    emit statusChanged(StatusPanel::Activity, QStringLiteral("Profil unvollständig"));
    emit statusChanged(StatusPanel::Detail,
                       QStringLiteral("Einstellungen von %1 nicht lesbar").arg(m_ownProfile.MachineName));
    emit errorOccurred(QString(), error.message());
}

void Workshop::reportUnsaved(const QString &error)
{
    if (!error.isEmpty())
        emit settingsNotSaved(error);
}

// ---- the end ----

void Workshop::cutOffReceptions(const QString &reason)
{
    for (TransferSession *session : sessions())
        session->endReceptionCutOff(reason, false);
}

bool Workshop::close(const QString &reason)
{
    if (m_closeStage == CloseStage::Closed)
        return true;
    if (m_closeStage == CloseStage::Draining)
        return false;
    const QList<TransferSession *> all = sessions();
    SessionsEnd::halt(all, reason);
    const int drainMs = SessionsEnd::longestDrainMs(all);
    if (drainMs < 0) {
        finishCloseNow();
        return true;
    }
    m_closeStage = CloseStage::Draining;
    constexpr int ReserveMs = 2000;
    const qint32 now = m_clock.now();
    m_closeDeadline = now + (drainMs + ReserveMs) / TickClock::TickMilliseconds + 1;
    m_closeWait->armAt(now + 1);
    return false;
}

int Workshop::pendingOutput() const
{
    return SessionsEnd::pendingOutput(sessions());
}

void Workshop::onCloseWaitTick()
{
    const qint32 now = m_clock.now();
    if (!SessionsEnd::isDrained(sessions()) && !tickReached(now, m_closeDeadline)) {
        m_closeWait->armAt(now + 1);
        return;
    }
    finishCloseNow();
}

void Workshop::finishCloseNow()
{
    if (m_closeStage == CloseStage::Closed)
        return;
    m_closeStage = CloseStage::Closed;
    m_closeWait->disarm();
    SessionsEnd::close(sessions());
    emit closed();
}

void Workshop::flushJournals()
{
    for (TransferSession *session : sessions())
        session->flushJournal();
}
