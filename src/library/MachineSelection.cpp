#include "library/MachineSelection.h"

#include "library/ProfileStore.h"

namespace {

const QString ForbiddenNameCharacters = QStringLiteral("\\/:*?\"<>|");

} // namespace

QString MachineNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Bitte einen Maschinennamen eintragen.");
    for (const QChar c : name) {
        if (ForbiddenNameCharacters.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("Der Maschinenname darf keines der Zeichen \\ / : * ? \" < > | "
                                  "und keine Steuerzeichen enthalten.");
    }
    if (name.trimmed().count(QLatin1Char('.')) == name.trimmed().size())
        return QStringLiteral("Der Maschinenname darf nicht nur aus Punkten bestehen.");
    return QString();
}

QString CompleteMachineName(const QStringList &sortedNames, const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    for (const QString &name : sortedNames)
        if (name.startsWith(typed, Qt::CaseInsensitive))
            return name;
    return QString();
}

QString StoredMachineName(const QString &name)
{
    for (const QString &stored : ReadMachineList(SettingsRoot::User))
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    return name;
}

void SwitchMachineProfile(MachineProfile &profile, const QString &name)
{
    const SettingsRoot user = SettingsRoot::User;
    profile.MachineName = StoredMachineName(name);
    WriteStartupMachine(profile, user);
    ReadOptionsGroup(profile, user, OptionsKeyPath(profile.MachineName));
    ReadNumberingGroup(profile, user, OptionsKeyPath(profile.MachineName));
    ComputeDerivedValues(profile);
}

void DefineMachineProfile(MachineProfile &profile, const QString &name)
{
    const SettingsRoot user = SettingsRoot::User;
    profile.MachineName = StoredMachineName(name);
    const QString optionsKey = OptionsKeyPath(profile.MachineName);
    if (!ProfileKeyExists(user, optionsKey)) {
        SetProfileDefaults(profile, profile.MachineName);
        WriteOptionsGroup(profile, user, optionsKey);
        WriteNumberingGroup(profile, user, optionsKey);
        WriteComPortGroup(profile, user, ComPortKeyPath(profile.MachineName));
    }
    WriteStartupMachine(profile, user);
    ReadOptionsGroup(profile, user, optionsKey);
    ComputeDerivedValues(profile);
    ReadNumberingGroup(profile, user, optionsKey);
}
