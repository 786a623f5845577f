#pragma once

#include "transfer/SerialProblem.h"
#include "transfer/TickClock.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class MachineFleet;
class TransferSession;

// The program without a window ("wendrix --dienst"): every always-on machine served from
// start to end, as the window would serve it, with its logbook. What happens is told as one
// line per event (a logbook line, a change of a line's state, an error) to the line sink,
// stdout in the running service, for the system's journal.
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
    // The orderly end: running receptions are stored as cut off (with `reason` in their
    // logbooks), transmissions write nothing more, bytes already written get the time they
    // need to reach the machines (bounded), then the ports close and every logbook gets its
    // last line. finished() tells when it is done.
    void stop(const QString &reason);

    MachineFleet &fleet() { return *m_fleet; }

signals:
    void finished();

private:
    void watch(const QString &machine);
    void tell(const QString &machine, const QString &text);
    void onDrainTick();
    void finishStop();

    LineSink m_sink;
    MachineFleet *m_fleet = nullptr;
    // Logbook file -> machine, for the logbook lines told.
    QHash<QString, QString> m_machineOfLogbook;
    QTimer m_drainWait;
    qint64 m_drainDeadlineMs = 0;
    bool m_stopping = false;
};
