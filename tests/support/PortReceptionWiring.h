#pragma once

#include "transfer/SerialPort.h"

class Reception;

struct PortReceptionTriggers
{
    SerialPort::TriggerHandle Nul = 0, Cr = 0, Lf = 0, StartChar = 0, Receive = 0;
};

// Wires the receive path to a port as the main window does: the availability event reads
// every announced character, each data trigger its one character, and the receive countdown
// is a timer trigger of the port. Counts the characters read in `readCount` when given.
PortReceptionTriggers WirePortToReception(SerialPort &port, Reception &receiver, const QString &startChar,
                                          qint64 *readCount = nullptr);
