#pragma once

#include "library/MachineProfile.h"
#include "platform/SettingsKey.h"

#include <QString>
#include <QStringList>

// The machine profiles in the settings store: one key per machine below
// "\SOFTWARE\Wendrix\Maschinen" with the subkeys "Options" and "ComPort", and the machine
// used last in "\SOFTWARE\Wendrix\Startup". Every operation opens its key, moves one group
// of values and closes it again in the settings root given.
//
// Writers return whether the values reached the store; when not, `error` (when given) says
// "Einstellungen konnten nicht gespeichert werden: <file> (<reason>)".
//
// Readers open existing keys only: a missing key changes nothing and reports nothing. A
// missing or non-numeric number or yes/no value ends the read there with a SettingsError;
// the values read before it keep their new contents.

inline const QString MachinesKeyPath = QStringLiteral("\\SOFTWARE\\Wendrix\\Maschinen");
inline const QString StartupKeyPath = QStringLiteral("\\SOFTWARE\\Wendrix\\Startup");

QString optionsKeyPath(const QString &machine);
QString comPortKeyPath(const QString &machine);

bool profileKeyExists(SettingsRoot root, const QString &key);

bool writeOptionsGroup(const MachineProfile &profile, SettingsRoot root, const QString &key,
                       QString *error = nullptr);
void readOptionsGroup(MachineProfile &profile, SettingsRoot root, const QString &key);
bool writeNumberingGroup(const MachineProfile &profile, SettingsRoot root, const QString &key,
                         QString *error = nullptr);
void readNumberingGroup(MachineProfile &profile, SettingsRoot root, const QString &key);
bool writeComPortGroup(const MachineProfile &profile, SettingsRoot root, const QString &key,
                       QString *error = nullptr);
void readComPortGroup(MachineProfile &profile, SettingsRoot root, const QString &key);
// The AlwaysOn value of a ComPort group alone (false when not stored); throws SettingsError
// for a value that is no number.
bool readAlwaysOn(SettingsRoot root, const QString &key);
bool writeStartupMachine(const MachineProfile &profile, SettingsRoot root,
                         const QString &key = StartupKeyPath, QString *error = nullptr);
void readStartupMachine(MachineProfile &profile, SettingsRoot root, const QString &key = StartupKeyPath);

// The names of the key's direct subkeys, in the order the store lists them.
QStringList readMachineList(SettingsRoot root, const QString &key = MachinesKeyPath);

// Deletes the machine's key (its Options and ComPort groups, found in any case of the name)
// from the root. Its folders, programs and logbook stay where they are.
bool removeMachineKey(SettingsRoot root, const QString &machine, QString *error = nullptr);

// Conversions between the stored and the in-memory forms of the ComPort group.
QString parityName(ParityKind parity);
ParityKind parityFromName(const QString &name);
