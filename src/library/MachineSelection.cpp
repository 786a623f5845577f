/*
 * Checks, compares, sorts and completes machine names, and switches or defines the current machine
 * in the profile store. Each name given to a switch or definition first goes through
 * storedMachineName, so key paths, the Startup value and the logbook follow the spelling the store
 * already holds. Switching and defining share one order: set the name, write the Startup value,
 * then read the stored groups and compute the derived values.
 */
#include "library/MachineSelection.h"

#include "library/ProfileStore.h"

#include <algorithm>

namespace {

const QString ForbiddenNameCharacters = QStringLiteral("\\/:*?\"<>|");

} // namespace

QString machineNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Bitte einen Maschinennamen eintragen.");
    for (const QChar c : name) {
        if (ForbiddenNameCharacters.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("Der Maschinenname darf keines der Zeichen \\ / : * ? \" < > | "
                                  "und keine Steuerzeichen enthalten.");
    }
    // Trimming first lets " .. " count as dots only: after trimming, its two dots equal its length
    // of two, while "a." has one dot in two characters and passes.
    if (name.trimmed().count(QLatin1Char('.')) == name.trimmed().size())
        return QStringLiteral("Der Maschinenname darf nicht nur aus Punkten bestehen.");
    return QString();
}

bool sameMachineName(const QString &a, const QString &b)
{
    return SettingsKey::sameName(a, b);
}

bool containsMachineName(const QStringList &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const QString &entry) { return sameMachineName(entry, name); });
}

void sortMachineNames(QStringList &names)
{
    // A stable sort keeps names that compare equal without regard to case, such as "Drehbank" and
    // "DREHBANK", in their stored order.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

QStringList listedMachineNames(const QStringList &names)
{
    QStringList unique;
    // Checking against the list built so far keeps the first spelling of each machine and drops
    // the later ones.
    for (const QString &name : names)
        if (!containsMachineName(unique, name))
            unique << name;
    sortMachineNames(unique);
    return unique;
}

QString completeMachineName(const QStringList &sortedNames, const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    for (const QString &name : sortedNames)
        if (sameMachineName(name.left(typed.size()), typed))
            return name;
    return QString();
}

QString storedMachineName(const QString &name)
{
    // Each call reads the machine list of the User root anew.
    for (const QString &stored : readMachineList(SettingsRoot::User))
        if (sameMachineName(stored, name))
            return stored;
    return name;
}

void readStartupMachineName(MachineProfile &profile)
{
    readStartupMachine(profile, SettingsRoot::User);
    profile.MachineName = storedMachineName(profile.MachineName);
}

void switchMachineProfile(MachineProfile &profile, const QString &name, QString *writeError)
{
    const SettingsRoot user = SettingsRoot::User;
    profile.MachineName = storedMachineName(name);
    writeStartupMachine(profile, user, StartupKeyPath, writeError);
    readOptionsGroup(profile, user, optionsKeyPath(profile.MachineName));
    readNumberingGroup(profile, user, optionsKeyPath(profile.MachineName));
    computeDerivedValues(profile);
}

void defineMachineProfile(MachineProfile &profile, const QString &name, QString *writeError)
{
    const SettingsRoot user = SettingsRoot::User;
    profile.MachineName = storedMachineName(name);
    const QString optionsKey = optionsKeyPath(profile.MachineName);
    QString error;
    // Keeps the message of the first write that failed; later failures, written into the same
    // `failure`, are ignored.
    const auto keepFirst = [&error](bool written, const QString &failure) {
        if (!written && error.isEmpty())
            error = failure;
    };
    QString failure;
    if (!profileKeyExists(user, optionsKey)) {
        setProfileDefaults(profile, profile.MachineName);
        keepFirst(writeOptionsGroup(profile, user, optionsKey, &failure), failure);
        keepFirst(writeNumberingGroup(profile, user, optionsKey, &failure), failure);
        keepFirst(writeComPortGroup(profile, user, comPortKeyPath(profile.MachineName), &failure), failure);
    }
    keepFirst(writeStartupMachine(profile, user, StartupKeyPath, &failure), failure);
    // The error is handed out before the reads, so a read that throws still leaves a write failure
    // reported.
    if (writeError)
        *writeError = error;
    readOptionsGroup(profile, user, optionsKey);
    computeDerivedValues(profile);
    readNumberingGroup(profile, user, optionsKey);
}
