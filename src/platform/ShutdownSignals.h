#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Turns the system's requests to end the program into a Qt signal on the main thread, so
// that they run the same orderly close as the window's close button: on Linux the signals
// SIGTERM, SIGINT and SIGHUP (handed from the signal handler to the event loop through a
// pipe, the one thing a handler may safely do), on Windows the console's close, logoff and
// shutdown events. One object per process.
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

signals:
    // `reason` names the signal, for the logbook ("Programm beendet (SIGTERM)").
    void shutdownRequested(const QString &reason);

private:
    void readSignals();
    QSocketNotifier *m_notifier = nullptr;
};
