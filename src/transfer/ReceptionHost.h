#pragma once

#include "transfer/StatusPanel.h"

#include <QString>

// What the receive path asks of the transfer around it. The transfer session implements it
// with its port and its transmission and reports the rest through its signals; tests give
// a recorder.
class ReceptionHost
{
public:
    virtual ~ReceptionHost() = default;
    // One of the three status panels shows `text`.
    virtual void showStatus(StatusPanel panel, const QString &text) = 0;
    // (Re)starts the receive countdown: the end of the reception after `ticks` of 55 ms.
    virtual void armReceiveCountdown(int ticks) = 0;
    // (Re)starts the wait for a quiet line while no reception runs: when it runs down, the
    // reception hears of it through the same end-of-countdown event.
    virtual void armQuietCountdown(int ticks) = 0;
    // A reception has started: a transmission in progress stops at its next line.
    virtual void stopTransmission() = 0;
    // Restarts the countdown the send loop waits on (the send countdown display runs only
    // while a send's start countdown does).
    virtual void restartPacingCountdown(int ticks) = 0;
    // Enables or disables the send button alone (false while a reception runs).
    virtual void setSendEnabled(bool enabled) = 0;
    // Enables the send button and the machine selector together.
    virtual void setSendControlsEnabled(bool enabled) = 0;
    // Answers a machine's program request by sending the named file.
    virtual void answerRequest(const QString &fileName) = 0;
    // Locks (while a reception runs) or unlocks the choice of machine and of the port
    // settings: the program belongs to the machine it came from.
    virtual void lockMachineChoice(bool locked) = 0;
    // Something the operator must read (a program that could not be stored where it belongs).
    virtual void reportError(const QString &message) = 0;
    // What the characters of no reception say about the line's settings (a parity that does
    // not match, no start text, an XOFF that is not heeded), for whoever watches the line.
    virtual void reportLineHint(const QString &hint) { Q_UNUSED(hint); }
};
