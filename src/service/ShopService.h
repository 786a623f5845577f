#pragma once

#include "transfer/SerialProblem.h"
#include "transfer/TickClock.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class MachineFleet;
class Workshop;

// The program without a window ("wendrix --dienst"): a view of the workshop that serves every
// always-on machine from start to end, as the window would serve it, with its logbook. What
// happens is told as one line per event (a logbook line, a change of a line's state, an
// error) to the line sink, stdout in the running service, for the system's journal.
class ShopService : public QObject
{
    Q_OBJECT
public:
    using LineSink = std::function<void(const QString &line)>;

    explicit ShopService(LineSink sink, const TickClock &clock = TickClock::system(),
                         QObject *parent = nullptr);
    ~ShopService() override;

    // Serves the always-on machines and stores the receptions a crash left unfinished.
    // False (with the reason told) when there is no machine to serve.
    bool start();
    // "wendrix --dienst --pruefen": serves the always-on machines for a moment (at most
    // `waitMs` for their ports to open), tells per machine what it would serve and how its
    // line is, then closes everything again at once. Leaves journals and programs alone.
    // The exit code: 0 when every machine was served with its line open, 1 otherwise.
    int check(int waitMs = 3000);
    // The orderly end: running receptions are stored as cut off (with `reason` in their
    // logbooks), transmissions write nothing more, bytes already written get the time they
    // need to reach the machines (bounded), then the ports close and every logbook gets its
    // last line. finished() tells when it is done.
    void stop(const QString &reason);

    Workshop &workshop() { return *m_workshop; }
    MachineFleet &fleet();

signals:
    void finished();

private:
    void watch(const QString &machine);
    void tell(const QString &machine, const QString &text);
    void onClosed();

    LineSink m_sink;
    Workshop *m_workshop = nullptr;
    // Logbook file -> machine, for the logbook lines told.
    QHash<QString, QString> m_machineOfLogbook;
    bool m_stopping = false;
};
