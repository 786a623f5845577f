#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair standing in for a serial cable: the program's serial component opens
// the slave side like a serial device (through a SOFTWARE/Wendrix/Ports override), and the
// test plays the machine on the master side. Needs a TestEnvironment for the override.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slaveName() const { return m_slaveName; }
    int masterFd() const { return m_master; }

    // Makes COM<comNumber> name this pair's slave in the user's settings.
    void mapToComPort(int comNumber) const;
    // Points COM<comNumber> at a device path (which need not exist).
    static void mapComPort(int comNumber, const QString &device);

    // The machine sends: written to the master at once.
    void write(const QByteArray &bytes);
    // What the program has sent so far and the master has not read yet (does not wait).
    QByteArray readAvailable();
    // Reads until `count` bytes have come or `timeoutMs` has passed, letting the event loop
    // run meanwhile so that the component can write.
    QByteArray read(int count, int timeoutMs = 5000);
    // Reads for `ms` milliseconds, letting the event loop run, and returns everything.
    QByteArray readFor(int ms);

    // The cable is pulled: the master goes away and the slave hangs up.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the slave device stays while nobody else has it
    QString m_slaveName;
};
