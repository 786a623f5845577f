#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Lets a second start of the program bring the running window to the front instead of ending
// unseen. The running instance listens on a local socket beside its single-instance lock; a
// second start, refused by the lock, asks it through that socket to show itself.
class InstanceActivation : public QObject
{
    Q_OBJECT
public:
    explicit InstanceActivation(QObject *parent = nullptr);
    ~InstanceActivation() override;

    // Starts listening (the running instance, which holds the lock). False when no socket
    // could be had; the program runs anyway.
    bool listen();

    // From a second start: asks the running instance to show its window. False when none
    // answered within `timeoutMs`.
    static bool requestActivation(int timeoutMs = 2000);

    // The socket's name: a path in the runtime folder on Linux, a per-user pipe name on Windows.
    static QString serverName();

signals:
    // A second start asked for the window.
    void activationRequested();

private:
    void takeConnection();

    QLocalServer *m_server = nullptr;
};
