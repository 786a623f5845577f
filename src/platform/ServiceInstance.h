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

    // The name of the service's systemd unit as installed ("wendrix").
    static QString unitName();
    // What the window tells an operator who wants to send through a port the service serves:
    // who holds it and what to do. "COM1 wird vom Dienst bedient (PID 4711). Zum Senden aus
    // dem Fenster: systemctl --user stop wendrix"
    static QString servedPortMessage(int comNumber, qint64 pid);

private:
    QLockFile m_lock;
    QString m_takenOver;
};
