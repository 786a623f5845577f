#pragma once

#include "transfer/SendLineStream.h"
#include "transfer/TickClock.h"

#include <memory>

// What the main window knows about the program being sent. The preparation fills it, the
// send loop drains it; a reception start clears Transmitting to stop the loop.
struct SendState
{
    std::unique_ptr<SendLineStream> Program; // the program file, read while it is sent
    bool Transmitting = false;               // a transmission is prepared or running
    bool ProgramEndSent = false;             // a line that ends a program has gone out
    TickCountdown PacingCountdown;           // the wait before the next line
    TickCountdown StartCountdown;            // the start delay of a user's send, shown by the status timer
};
