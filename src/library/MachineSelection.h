#pragma once

#include "library/MachineProfile.h"

#include <QString>
#include <QStringList>

// Choosing and defining the current machine. A machine name becomes a key of the settings
// store and a folder and file name below the workshop root, so it must name exactly one
// key and one folder: no separators, no "." or ".." of its own.

// Why `name` cannot name a machine (a German text for the user), or an empty text when it
// can. Blank names, the characters \ / : * ? " < > |, control characters and names made of
// dots only are refused.
QString machineNameProblem(const QString &name);

// Whether two texts name the same machine: the rule the settings store compares key names
// by (SettingsKey::sameName), used for the list, the store, the logbook file name and the
// completion alike. "FRÄSE" and "fräse" are one machine; "Stoßmaschine" and
// "STOSSMASCHINE" are two, as they are two keys.
bool sameMachineName(const QString &a, const QString &b);

// Whether `names` holds the machine `name` (by sameMachineName).
bool containsMachineName(const QStringList &names, const QString &name);

// The machine names in the order the list shows them: by their folded case, names that
// differ only in case in their stored order.
void sortMachineNames(QStringList &names);

// The machine list as it is shown: each machine once (by sameMachineName, the first
// spelling kept), in the order of sortMachineNames.
QStringList listedMachineNames(const QStringList &names);

// The first entry of the sorted machine list that begins with `typed`, by the rule of
// sameMachineName; an empty text when none does or `typed` is empty.
QString completeMachineName(const QStringList &sortedNames, const QString &typed);

// The spelling under which the machine `name` is stored, when the store holds it in any
// case; otherwise `name` itself. Keys compare without regard to case, file names on Linux
// do not: taking the stored spelling keeps one logbook file per machine.
QString storedMachineName(const QString &name);

// The machine used last, as the start sequence reads it: the Startup value (left as it is
// when there is none), in the spelling the store holds the machine in, so that the start
// and a later switch write one logbook file, not one per spelling.
void readStartupMachineName(MachineProfile &profile);

// The profile part of a machine switch: the machine name, the Startup value, the Options
// group with the renumbering values and the derived values. A machine without stored keys
// keeps the previous values, but the name and the derived values follow the new name.
// A failed read throws SettingsError and leaves the steps after it undone. A Startup value
// that could not be written is told in `writeError` (when given); the switch goes on.
void switchMachineProfile(MachineProfile &profile, const QString &name, QString *writeError = nullptr);

// The profile part of a machine definition: a machine not yet stored gets the defaults
// (and its folders) and is written with all three groups; a stored one keeps its settings.
// Then as for a switch. A failed read throws SettingsError; a group that could not be
// written is told in `writeError` (the first such failure), and the definition goes on.
void defineMachineProfile(MachineProfile &profile, const QString &name, QString *writeError = nullptr);
