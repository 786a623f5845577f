#pragma once

#include "transfer/SerialTransport.h"

// The flow-control fields of a Windows device control block (DCB) for a machine's line
// settings: XON/XOFF for each direction on its own, with the configured characters, and
// RTS/CTS beside it, as the Linux driver is set. Computed on every system, so that the
// Windows port's settings are tested where the program is built.
struct DeviceControlFlow
{
    // Values of the DCB's fRtsControl field.
    static constexpr unsigned RtsControlEnable = 1;    // RTS_CONTROL_ENABLE
    static constexpr unsigned RtsControlHandshake = 2; // RTS_CONTROL_HANDSHAKE

    bool outX = false;        // fOutX: an XOFF from the machine holds our output
    bool inX = false;         // fInX: the driver sends XOFF/XON as its input fills and drains
    char xOnChar = 0x11;      // XonChar
    char xOffChar = 0x13;     // XoffChar
    bool outxCtsFlow = false; // fOutxCtsFlow: output waits for CTS
    unsigned rtsControl = RtsControlEnable;

    bool operator==(const DeviceControlFlow &) const = default;

    static DeviceControlFlow fromSettings(const SerialTransport::LineSettings &settings);
};
