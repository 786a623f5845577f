#pragma once

#include "library/MachineProfile.h"

#include <QString>

// A machine with the defaults of `name` on COM`comPort`, stored in the user's settings (Options
// and ComPort groups): 9600 baud, 8 data bits, no parity, every delay one second (18 ticks),
// "Immer bereit" as `alwaysOn`. Returns the profile as stored, its derived values computed.
MachineProfile StoreTestMachine(const QString &name, int comPort, bool alwaysOn);

// Always-on machines as StoreTestMachine stores them, named `prefix` + a number of three
// digits from 1 on, machine n on COM n mapped to devices[n - 1], written in one pass of the
// settings file (one by one, every write rewrites a file that grows with each machine).
void StoreManyTestMachines(const QString &prefix, const QStringList &devices);
