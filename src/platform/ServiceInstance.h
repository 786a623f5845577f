#pragma once

#include <QLockFile>
#include <QString>

// The one headless service of a user ("wendrix --dienst"): it holds a lock file in the
// program's data folder while it runs. The window reads it to tell a port the service serves
// ("belegt durch Dienst") from one another program holds.
class ServiceInstance
{
public:
    ServiceInstance();

    // True when this process is the service now; false when another one runs (its process
    // id then in runningPid()).
    bool acquire();
    // What acquire() found and took over: a lock file nobody held (empty, garbled, of an
    // ended process or another computer); empty when there was none.
    QString takenOver() const { return m_takenOver; }

    // The process id of the running service; 0 when none runs.
    static qint64 runningPid();
    static QString lockPath();

private:
    QLockFile m_lock;
    QString m_takenOver;
};
