#pragma once

#include "library/MachineProfile.h"
#include "transfer/TickClock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TransferSession;

// The machines served from start to end ("Immer bereit"), each with its own profile and its
// own transfer session: its port open and watched, receptions stored in its folders, requests
// answered from them, its own logbook. The main window shows one of them (or a machine of its
// own); the service runs all of them without a window.
//
// No two served machines share a port: a machine naming the port (or the device) of one
// served before it is refused. Each machine's settings and device are read once, when it is
// served (its device again only when its port number changes), so that serving n machines
// costs n reads of the store, not n².
class MachineFleet : public QObject
{
    Q_OBJECT
public:
    explicit MachineFleet(const TickClock &clock = TickClock::system(), QObject *parent = nullptr);
    ~MachineFleet() override;

    // Serves every machine of the list that is set "Immer bereit". Returns why a machine was
    // refused, one text per machine (settings that cannot be read, a port already taken).
    QStringList serveAlwaysOnMachines();
    // Serves `machine` with its settings read from the store; its port watch starts. Returns
    // an empty text, or why it cannot be served.
    QString serve(const QString &machine);
    // The same for a name as the machine list stores it.
    QString serveStored(const QString &storedName);
    // Stops serving `machine`: a reception still running is stored as cut off (with
    // `reason` in the logbook), the port closed.
    void release(const QString &machine, const QString &reason);

    bool serves(const QString &machine) const;
    // The served machines, in the order they were served.
    QStringList machines() const;
    // The session and profile of a served machine; nullptr for one not served. The profile
    // is the one its session reads: a settings dialog that changes it changes the session's.
    TransferSession *session(const QString &machine) const;
    MachineProfile *profile(const QString &machine) const;
    // Every served machine's session, in the order of machines().
    QList<TransferSession *> sessions() const;

    // The served machine other than `except` that uses the port `comNumber` (or the device
    // it stands for); empty when none does.
    QString machineOnPort(int comNumber, const QString &except = QString()) const;
    // The refusal of a second machine on a port: "Die Schnittstelle COM3 bedient schon ...".
    static QString portTakenMessage(int comNumber, const QString &holder);

signals:
    // A machine is served now; its session has started.
    void machineServed(const QString &machine);
    // A machine is served no more; its session is about to go.
    void machineReleased(const QString &machine);

private:
    struct Member
    {
        MachineProfile profile;
        std::unique_ptr<TransferSession> session;
        // The device the port number stands for, read for the number in deviceComPort (a
        // settings dialog may change the profile's number).
        int deviceComPort = -1;
        QString device;
        const QString &currentDevice();
    };
    std::vector<std::unique_ptr<Member>>::const_iterator find(const QString &machine) const;
    QString machineOnPort(int comNumber, const QString &device, const QString &except) const;

    const TickClock &m_clock;
    // Each member on the heap: a session holds a reference to its profile.
    std::vector<std::unique_ptr<Member>> m_members;
};
