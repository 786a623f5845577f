#include "SessionOnTerminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

SessionOnTerminal::SessionOnTerminal(const QString &machine)
{
    setProfileDefaults(profile, machine);
    profile.ComPort = 1;
    computeDerivedValues(profile);
    terminal.mapToComPort(1);
    session = std::make_unique<TransferSession>(profile, clock);
}

SessionOnTerminal::~SessionOnTerminal()
{
    session.reset();
}

bool SessionOnTerminal::start()
{
    session->start();
    // The port watch looks about once a second on the session's clock.
    return QTest::qWaitFor(
        [this] {
            clock.advance(1);
            return session->port().isOpen();
        },
        3000);
}

bool SessionOnTerminal::deliver(const QByteArray &bytes, int timeoutMs)
{
    const qint64 target = session->port().charactersRead() + bytes.size();
    terminal.write(bytes);
    return waitForRead(target, timeoutMs);
}

bool SessionOnTerminal::waitForRead(qint64 count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (session->port().charactersRead() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return session->port().charactersRead() >= count;
}
