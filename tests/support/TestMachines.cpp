#include "TestMachines.h"

#include "library/ProfileStore.h"

MachineProfile StoreTestMachine(const QString &name, int comPort, bool alwaysOn)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.ComPort = comPort;
    p.Baud = 9600;
    p.Databits = 8;
    p.Parity = ParityKind::None;
    p.ExitDelay = p.BreakDelay = p.StopDelay = p.StartDelay = 1;
    p.AlwaysOn = alwaysOn;
    computeDerivedValues(p);
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
    return p;
}
