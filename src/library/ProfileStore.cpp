/*
 * Moves a machine's settings between MachineProfile and the settings store. The Options and
 * renumbering values sit in tables that pair each stored name with a member pointer, so one
 * generic reader and one generic writer serve all of them; the ComPort and Startup groups are
 * handled value by value because their stored forms differ from the in-memory ones. Each public
 * operation opens its own SettingsKey, reads or writes its values and, when writing, ends with
 * commit, whose result it returns. Readers return early on a missing key, and a value that fails
 * to read ends them with the earlier values already changed.
 */
#include "library/ProfileStore.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

SettingsKey OpenKey(SettingsRoot root, const QString &key)
{
    return SettingsKey(root, key);
}

// A value of the Options group and the profile member it is read into and written from.
struct ProfileField
{
    const char *name;
    std::variant<QString MachineProfile::*, int MachineProfile::*, bool MachineProfile::*> member;
};

// The Options group in the order it is read: a value that cannot be read ends the reading
// there, and the values before it are the new machine's.
const ProfileField OptionsFields[] = {
    {"StartCtlChar", &MachineProfile::StartCtlChar}, {"StartChar", &MachineProfile::StartChar},
    {"EndCharStr", &MachineProfile::EndCharStr},     {"RequestName", &MachineProfile::RequestName},
    {"LogPath", &MachineProfile::LogPath},           {"SendName", &MachineProfile::SendName},
    {"SourcePath", &MachineProfile::SourcePath},     {"GroupPath", &MachineProfile::GroupPath},
    {"RcvEndOfLine", &MachineProfile::RcvEndOfLine}, {"SndEndOfLine", &MachineProfile::SndEndOfLine},
    {"LineDelay", &MachineProfile::LineDelay},       {"StartDelay", &MachineProfile::StartDelay},
    {"SendDelay", &MachineProfile::SendDelay},       {"StopDelay", &MachineProfile::StopDelay},
    {"ExitDelay", &MachineProfile::ExitDelay},       {"BreakDelay", &MachineProfile::BreakDelay},
    {"StartPrgName", &MachineProfile::StartPrgName}, {"EndPrgName", &MachineProfile::EndPrgName},
    {"StartCncName", &MachineProfile::StartCncName}, {"EndCncName", &MachineProfile::EndCncName},
    {"SearchName", &MachineProfile::SearchName},     {"SearchExt", &MachineProfile::SearchExt},
    {"Extention", &MachineProfile::Extention},       {"SaveName", &MachineProfile::SaveName},
    {"FileTime", &MachineProfile::FileTime},         {"CheckEndProg", &MachineProfile::CheckEndProg},
    {"AddName", &MachineProfile::AddName},           {"ClearSpace", &MachineProfile::ClearSpace},
    {"Trailer", &MachineProfile::Trailer},           {"Header", &MachineProfile::Header},
};

// The renumbering values, the last part of the Options group, also read and written alone.
const ProfileField NumberingFields[] = {
    {"LineStart", &MachineProfile::LineStart}, {"LineSize", &MachineProfile::LineSize},
    {"LineStep", &MachineProfile::LineStep},   {"LineFill", &MachineProfile::LineFill},
    {"LineSpace", &MachineProfile::LineSpace},
};

// std::visit calls the lambda with the member pointer the variant holds, and if constexpr picks
// the reader for its type at compile time; a read that throws leaves the fields read before it
// already assigned.
void ReadField(const SettingsKey &key, MachineProfile &p, const ProfileField &field)
{
    const QString name = QString::fromLatin1(field.name);
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(p.*member)>;
            if constexpr (std::is_same_v<Value, QString>)
                p.*member = key.readText(name);
            else if constexpr (std::is_same_v<Value, int>)
                p.*member = key.readInteger(name);
            else
                p.*member = key.readBool(name);
        },
        field.member);
}

void WriteField(SettingsKey &key, const MachineProfile &p, const ProfileField &field)
{
    const QString name = QString::fromLatin1(field.name);
    std::visit(
        [&](auto member) {
            using Value = std::remove_cvref_t<decltype(p.*member)>;
            if constexpr (std::is_same_v<Value, QString>)
                key.writeText(name, p.*member);
            else if constexpr (std::is_same_v<Value, int>)
                key.writeInteger(name, p.*member);
            else
                key.writeBool(name, p.*member);
        },
        field.member);
}

// The version limits: stored once they differ from the defaults, read when stored, so that
// the groups of machines stored before they existed stay as they were.
void WriteVersionLimits(SettingsKey &key, const MachineProfile &p)
{
    // A default-constructed profile supplies the default limits. Once a value is stored it is
    // written every time: set VersionDays to 30 and it is stored; set it back to 90 and it is
    // still written, so the store does not keep the old 30.
    const MachineProfile defaults;
    if (p.VersionDays != defaults.VersionDays || key.hasValue(QStringLiteral("VersionDays")))
        key.writeInteger(QStringLiteral("VersionDays"), p.VersionDays);
    if (p.VersionMinimum != defaults.VersionMinimum || key.hasValue(QStringLiteral("VersionMinimum")))
        key.writeInteger(QStringLiteral("VersionMinimum"), p.VersionMinimum);
}

void ReadVersionLimits(const SettingsKey &key, MachineProfile &p)
{
    // Negative stored limits become 0; a stored VersionDays of -5 reads as 0, which keeps versions
    // of any age.
    if (key.hasValue(QStringLiteral("VersionDays")))
        p.VersionDays = qMax(0, key.readInteger(QStringLiteral("VersionDays")));
    if (key.hasValue(QStringLiteral("VersionMinimum")))
        p.VersionMinimum = qMax(0, key.readInteger(QStringLiteral("VersionMinimum")));
}

} // namespace

QString optionsKeyPath(const QString &machine)
{
    // Builds MachinesKeyPath\<machine>\Options with backslash separators; the machine name makes a
    // single key only when it holds no backslash of its own.
    return MachinesKeyPath + QLatin1Char('\\') + machine + QLatin1Char('\\') + QStringLiteral("Options");
}

QString comPortKeyPath(const QString &machine)
{
    return MachinesKeyPath + QLatin1Char('\\') + machine + QLatin1Char('\\') + QStringLiteral("ComPort");
}

bool profileKeyExists(SettingsRoot root, const QString &key)
{
    return OpenKey(root, key).exists();
}

bool writeOptionsGroup(const MachineProfile &p, SettingsRoot root, const QString &keyPath, QString *error)
{
    // All values are written into one open key; only the commit at the end reports whether they
    // reached the store.
    SettingsKey key = OpenKey(root, keyPath);
    for (const ProfileField &field : OptionsFields)
        WriteField(key, p, field);
    // The renumbering values belong to the Options group, so writing the group writes them too.
    for (const ProfileField &field : NumberingFields)
        WriteField(key, p, field);
    WriteVersionLimits(key, p);
    return key.commit(error);
}

void readOptionsGroup(MachineProfile &p, SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    if (!key.exists())
        return;
    // Fields are read in table order, so a failure leaves the earlier ones with the new machine's
    // values and the later ones with the previous machine's.
    for (const ProfileField &field : OptionsFields)
        ReadField(key, p, field);
    for (const ProfileField &field : NumberingFields)
        ReadField(key, p, field);
    ReadVersionLimits(key, p);
}

bool writeNumberingGroup(const MachineProfile &p, SettingsRoot root, const QString &keyPath, QString *error)
{
    SettingsKey key = OpenKey(root, keyPath);
    for (const ProfileField &field : NumberingFields)
        WriteField(key, p, field);
    return key.commit(error);
}

void readNumberingGroup(MachineProfile &p, SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    if (!key.exists())
        return;
    for (const ProfileField &field : NumberingFields)
        ReadField(key, p, field);
}

QString parityName(ParityKind parity)
{
    // None, and any value outside the listed cases, falls through to "None".
    switch (parity) {
    case ParityKind::Odd:
        return QStringLiteral("Odd");
    case ParityKind::Even:
        return QStringLiteral("Even");
    case ParityKind::Mark:
        return QStringLiteral("Mark");
    case ParityKind::Space:
        return QStringLiteral("Space");
    case ParityKind::None:
        break;
    }
    return QStringLiteral("None");
}

ParityKind parityFromName(const QString &name)
{
    // Only the first character counts, without regard to case: "even", "E" and "Ev" all give Even;
    // an empty text or any other first letter, as in "None", gives None.
    const QChar first = name.isEmpty() ? QChar() : name.at(0).toUpper();
    if (first == QLatin1Char('E'))
        return ParityKind::Even;
    if (first == QLatin1Char('M'))
        return ParityKind::Mark;
    if (first == QLatin1Char('O'))
        return ParityKind::Odd;
    if (first == QLatin1Char('S'))
        return ParityKind::Space;
    return ParityKind::None;
}

bool writeComPortGroup(const MachineProfile &p, SettingsRoot root, const QString &keyPath, QString *error)
{
    SettingsKey key = OpenKey(root, keyPath);
    key.writeInteger(QStringLiteral("ComPort"), p.ComPort);
    key.writeInteger(QStringLiteral("Baud"), p.Baud);
    key.writeText(QStringLiteral("Parity"), parityName(p.Parity));
    key.writeInteger(QStringLiteral("Databits"), p.Databits);
    key.writeInteger(QStringLiteral("Stopbits"), p.Stopbits);
    // Only the Use bits are stored; reading sets the matching Require bit with each, so
    // HwRequireDSR or HwRequireCTS set alone is not kept.
    key.writeBool(QStringLiteral("DTRFlow"), (p.HWFlowOptions & HwUseDTR) != 0);
    key.writeBool(QStringLiteral("RTSFlow"), (p.HWFlowOptions & HwUseRTS) != 0);
    // Both flags are written for SWFlowMode::Both, one each for Receive and Transmit, and neither
    // for None.
    key.writeBool(QStringLiteral("SoftwareReceiveFlow"),
                  p.SWFlowOptions == SWFlowMode::Receive || p.SWFlowOptions == SWFlowMode::Both);
    key.writeBool(QStringLiteral("SoftwareTransmitFlow"),
                  p.SWFlowOptions == SWFlowMode::Transmit || p.SWFlowOptions == SWFlowMode::Both);
    // Only the low eight bits are stored: 273 is written as 17.
    key.writeInteger(QStringLiteral("XonChar"), p.XonChar & 0xFF);
    key.writeInteger(QStringLiteral("XoffChar"), p.XoffChar & 0xFF);
    // Written once switched on: a machine that never was keeps its group as it was stored.
    if (p.AlwaysOn || key.hasValue(QStringLiteral("AlwaysOn")))
        key.writeBool(QStringLiteral("AlwaysOn"), p.AlwaysOn);
    return key.commit(error);
}

void readComPortGroup(MachineProfile &p, SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    if (!key.exists())
        return;
    p.ComPort = key.readInteger(QStringLiteral("ComPort"));
    p.Baud = key.readInteger(QStringLiteral("Baud"));
    p.Parity = parityFromName(key.readText(QStringLiteral("Parity")));
    // Out-of-range sizes are pulled to the nearest bound: a stored 0 reads as 5 data bits and 1
    // stop bit, and 9 data bits read as 8.
    p.Databits = std::clamp(key.readInteger(QStringLiteral("Databits")), 5, 8);
    p.Stopbits = std::clamp(key.readInteger(QStringLiteral("Stopbits")), 1, 2);
    // Cleared first so that bits of the previous machine do not survive the ORs below.
    p.HWFlowOptions = 0;
    if (key.readBool(QStringLiteral("DTRFlow")))
        p.HWFlowOptions |= HwUseDTR | HwRequireDSR;
    if (key.readBool(QStringLiteral("RTSFlow")))
        p.HWFlowOptions |= HwUseRTS | HwRequireCTS;
    const bool receive = key.readBool(QStringLiteral("SoftwareReceiveFlow"));
    const bool transmit = key.readBool(QStringLiteral("SoftwareTransmitFlow"));
    p.SWFlowOptions = receive && transmit ? SWFlowMode::Both
                      : receive           ? SWFlowMode::Receive
                      : transmit          ? SWFlowMode::Transmit
                                          : SWFlowMode::None;
    p.XonChar = key.readInteger(QStringLiteral("XonChar")) & 0xFF;
    p.XoffChar = key.readInteger(QStringLiteral("XoffChar")) & 0xFF;
    // Opens the key a second time; a missing AlwaysOn value gives false.
    p.AlwaysOn = readAlwaysOn(root, keyPath);
}

bool readAlwaysOn(SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    // The && keeps readBool from running when the value is absent, so a machine stored without it
    // reads as off instead of failing.
    return key.hasValue(QStringLiteral("AlwaysOn")) && key.readBool(QStringLiteral("AlwaysOn"));
}

bool writeStartupMachine(const MachineProfile &p, SettingsRoot root, const QString &keyPath, QString *error)
{
    SettingsKey key = OpenKey(root, keyPath);
    key.writeText(QStringLiteral("Machine"), p.MachineName);
    return key.commit(error);
}

void readStartupMachine(MachineProfile &p, SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    // Without a Startup key the name stays as it was.
    if (key.exists())
        p.MachineName = key.readText(QStringLiteral("Machine"));
}

QStringList readMachineList(SettingsRoot root, const QString &keyPath)
{
    return OpenKey(root, keyPath).subKeyNames();
}

bool removeMachineKey(SettingsRoot root, const QString &machine, QString *error)
{
    // Returns true while removing nothing.
    if (machine.trimmed().isEmpty() || machine.contains(QLatin1Char('\\')))
        return true; // would name the whole machine list or a key below another machine
    SettingsKey key(root, MachinesKeyPath + QLatin1Char('\\') + machine);
    // A machine that is not stored counts as removed.
    if (!key.exists())
        return true;
    // Whether the removal reached the store is reported by the commit after it.
    key.removeKey();
    return key.commit(error);
}
