#pragma once

#include "PseudoTerminal.h"
#include "library/MachineProfile.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"

#include <memory>

// A machine on a pseudo-terminal and the program's real transfer session on the other end,
// its serial ticks on a virtual clock: what the program does with every byte, without a
// window. The profile is the default one of `machine`, on COM1.
struct SessionOnTerminal
{
    explicit SessionOnTerminal(const QString &machine = QStringLiteral("FRAES1"));
    ~SessionOnTerminal();

    // Starts the session and waits (at most 3 s) for its port watch to open the port.
    bool start();
    // Lets the session read until it has taken `count` characters in all.
    bool waitForRead(qint64 count, int timeoutMs = 30000);
    // The machine sends `bytes`; true once the session has taken every one of them.
    bool deliver(const QByteArray &bytes, int timeoutMs = 30000);

    MachineProfile profile;
    PseudoTerminal terminal;
    VirtualTickClock clock{1000};
    std::unique_ptr<TransferSession> session;
};
