#pragma once

#include "transfer/SerialProblem.h"

#include <QString>

// What the overview of all machines shows of one machine's line: filled by whoever serves
// the machines (the main window, the fleet of always-on machines) once a second.
struct MachineLineStatus
{
    QString machine;
    int comNumber = 0; // 1 = COM1; 0 when not known
    QString device;    // "/dev/ttyS2", "tcp://10.0.0.5:4001"
    LineState state = LineState::Closed;
    QString message; // what is wrong with the line, if anything
    QString logbookFile;
    QString sentRecordFile; // what was sent to the machine (SentProgramRecord)
    bool alwaysOn = false;  // the machine's line is served even while another is shown
    QString sendProgress;   // how far the program going out is; empty while none goes out

    friend bool operator==(const MachineLineStatus &, const MachineLineStatus &) = default;
};
