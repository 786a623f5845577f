#pragma once

#include <QDateTime>
#include <QString>

struct MachineProfile;

// Whether and how a replace of a program file keeps the content it replaces as a version.
struct VersionKeeping
{
    bool Enabled = false;
    QString Origin;   // how the new content came: one of the origins in ProgramVersions.h
    int Days = 90;    // every version of the last Days days is kept; 0 keeps all
    int AtLeast = 10; // and the newest AtLeast versions whatever their age
    QDateTime Now;    // the time of the replace; invalid: the current time
    // A first line "{---  <time>  ---}" (a reception's header) does not count: a program
    // received again as it was makes no version for its new reception time.
    bool IgnoreReceptionHeader = false;

    QDateTime now() const { return Now.isValid() ? Now : QDateTime::currentDateTime(); }
};

// Versions are kept for the programs in the machine's program folders (source and group
// folder); a file elsewhere (saved under a chosen name) is replaced without one.
VersionKeeping versionKeepingFor(const MachineProfile &profile, const QString &programPath,
                                 const QString &origin);
