#pragma once

#include "transfer/TickClock.h"

#include <QStringList>

// What the main window knows about the program being sent. The preparation fills it, the
// send loop drains it; a reception start clears Transmitting to stop the loop.
struct SendState
{
    QStringList SendQueue;         // the lines of the program, as edited for the machine
    qint32 SendIndex = -1;         // the next line to send
    qint32 SendLast = -1;          // the last line to send
    bool Transmitting = false;     // a transmission is prepared or running
    bool ProgramEndSent = false;   // a line that ends a program has gone out
    TickCountdown PacingCountdown; // the wait before the next line
    TickCountdown StartCountdown;  // the start delay of a user's send, shown by the status timer
};
