#pragma once

#include "library/MachineProfile.h"
#include "transfer/StatusPanel.h"
#include "transfer/TickClock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class MachineFleet;
class SettingsError;
class TransferSession;
struct RescuedReception;

// The shop as the program serves it, without any window: the machine list, the machine
// shown with its profile and its transfer session, the always-on machines of the fleet, every
// read and write of the settings store on the way, the start and the orderly end. The main
// window is one view of it and the service another: both call its commands and show what its
// signals report, so that the two cannot serve a machine differently.
//
// Each machine's profile lives where it is used: an always-on machine's in the fleet beside
// its session, the machine shown otherwise in the window's own session. shownProfile() is the
// one of the machine shown, whichever it is; there are no copies to keep in step.
class Workshop : public QObject
{
    Q_OBJECT
public:
    explicit Workshop(const TickClock &clock = TickClock::system(), QObject *parent = nullptr);
    ~Workshop() override;

    // ---- start ----
    // The window's start: on the first run the machine "Standard" is stored with its
    // defaults; the machine used last is shown with its settings, the always-on machines are
    // served, and the port of the machine shown is watched. What cannot be read or stored is
    // reported, and the start goes on with what could be read.
    void startWithShownMachine();
    // The service's start: the always-on machines alone. Returns why machines were refused.
    QStringList startAlwaysOnMachines();
    // Receptions a crash left unfinished, stored now (once, after the start).
    QList<RescuedReception> rescueInterruptedReceptions();

    // ---- the machines ----
    // The machines of the list in their stored spelling, in the order the list shows them.
    QStringList machines() const { return m_machines; }
    // The machine shown, its settings and its transfer session.
    MachineProfile &shownProfile();
    const MachineProfile &shownProfile() const;
    TransferSession &shownSession() const { return *m_shown; }
    // The session of the machines that are not always on: one at a time, its port closed when
    // another machine is shown.
    TransferSession &ownSession() const { return *m_ownSession; }
    bool showsOwnSession() const { return m_shown == m_ownSession; }
    MachineFleet &fleet() const { return *m_fleet; }
    // Every session: the own one first, then the fleet's.
    QList<TransferSession *> sessions() const;

    // Whether the machine shown may change to `name` now: not while the shown machine's
    // transfer needs its port (Busy), nor for a name no machine can have or a machine that
    // is not in the list (Refused). A refusal is told through statusChanged or the session's
    // own status.
    enum class Switch { Allowed, Busy, Refused };
    Switch checkSwitchTo(const QString &name);
    // The machine `name` (of the list, in any case) is shown from now on: its profile, its
    // session, the Startup value. False when its settings could not be read (then the port
    // keeps the previous machine's settings).
    bool switchTo(const QString &name);
    // Defines `name` (defaults and folders for a machine not yet stored) and shows it. False,
    // with the reason reported, when a transfer runs or the name cannot name a machine.
    bool define(const QString &name);
    // Whether the machine shown may be removed now: not while it transfers (the session's
    // status says so), never the last machine of the store.
    enum class Removal { Allowed, Busy, LastMachine };
    Removal checkRemoval();
    // The store holds more than one machine.
    bool canRemoveMachine() const;
    // Removes the shown machine's settings (its folders, programs and logbook stay) and shows
    // the next machine of the list. False when the store could not be changed.
    bool removeShownMachine();

    // ---- settings of the machine shown ----
    // The transfer settings the dialog starts from: values an administrator put under the
    // machine-wide root over the machine's. Throws SettingsError when they cannot be read.
    MachineProfile transferSettingsToEdit() const;
    // The dialog's OK: the transfer settings are stored and in use.
    void applyTransferSettings(const MachineProfile &chosen);
    void applyNumberingSettings(const MachineProfile &chosen);
    // The line settings the interface dialog starts from: as stored, or the ones in use when
    // the last ones could not be stored. Reports (and falls back to the ones in use) when the
    // store cannot be read.
    MachineProfile serialSettingsToEdit();
    // The interface dialog's OK: stored and applied; an always-on machine joins or leaves the
    // fleet. False, with the reason reported, when the port is another machine's.
    bool applySerialSettings(const MachineProfile &chosen);

    // ---- the end ----
    // Every running reception is stored as cut off now, with `reason` in its logbook.
    void cutOffReceptions(const QString &reason);
    // The orderly end: transmissions write nothing more, receptions still running are stored
    // as cut off with `reason`, bytes already written get the time they need at the line's
    // speed and two seconds more (on the tick clock), then every port closes and every
    // logbook gets its last line. closed() tells when it is over; true when it is over at once.
    bool close(const QString &reason);
    bool isClosing() const { return m_closeStage != CloseStage::Open; }
    bool isClosed() const { return m_closeStage == CloseStage::Closed; }
    // The bytes the ports still hold while the close waits for them.
    int pendingOutput() const;
    // The close ends now, dropping what the ports still hold (the event loop is ending).
    void finishCloseNow();
    // Every session's journal goes to the disk now.
    void flushJournals();

signals:
    // The machine shown has another session now (a machine switch, always-on toggled).
    void shownSessionChanged(TransferSession *session);
    // Another machine is shown, or the shown machine's settings changed.
    void shownMachineChanged(const QString &machine);
    void machineListChanged(const QStringList &machines);
    // Something the operator must read; `machine` names a machine other than the one shown,
    // empty otherwise. Errors of a session come after the event that caused them has ended.
    void errorOccurred(const QString &machine, const QString &message);
    // Settings in use that could not be stored; gone at the next start.
    void settingsNotSaved(const QString &message);
    // A note for a status panel of the window.
    void statusChanged(StatusPanel panel, const QString &text);
    // The logbook cannot be written; its lines wait.
    void logbookProblem(const QString &message);
    // The close is over: ports closed, last logbook lines written.
    void closed();

private:
    bool showMachine(const QString &name, bool define);
    void attach(TransferSession *session, MachineProfile *profile);
    void watchSession(TransferSession *session, const QString &machine);
    void startShownSession(bool lineSettingsRead);
    void refuseTakenPort();
    void reportUnreadable(const SettingsError &error);
    void reportUnsaved(const QString &error);
    void readMachineList();
    void onCloseWaitTick();

    const TickClock &m_clock;
    QStringList m_machines;
    // The profile of the machine shown while it is not always on, read by the own session.
    MachineProfile m_ownProfile;
    TransferSession *m_ownSession = nullptr;
    MachineFleet *m_fleet = nullptr;
    TransferSession *m_shown = nullptr;
    MachineProfile *m_shownProfile = &m_ownProfile;
    // The last line settings chosen could not be stored: the interface dialog shows the ones
    // in use rather than the stored ones.
    bool m_comPortUnsaved = false;

    enum class CloseStage { Open, Draining, Closed };
    CloseStage m_closeStage = CloseStage::Open;
    TickAlarm *m_closeWait = nullptr;
    qint32 m_closeDeadline = 0; // the tick the wait for the output ends at the latest
};
