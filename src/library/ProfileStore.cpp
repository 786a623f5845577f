#include "library/ProfileStore.h"

#include <algorithm>

namespace {

SettingsKey OpenKey(SettingsRoot root, const QString &key)
{
    return SettingsKey(root, key);
}

} // namespace

QString optionsKeyPath(const QString &machine)
{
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
    SettingsKey key = OpenKey(root, keyPath);
    key.writeText(QStringLiteral("RequestName"), p.RequestName);
    key.writeText(QStringLiteral("SendName"), p.SendName);
    key.writeText(QStringLiteral("LogPath"), p.LogPath);
    key.writeText(QStringLiteral("SourcePath"), p.SourcePath);
    key.writeText(QStringLiteral("GroupPath"), p.GroupPath);
    key.writeText(QStringLiteral("RcvEndOfLine"), p.RcvEndOfLine);
    key.writeText(QStringLiteral("SndEndOfLine"), p.SndEndOfLine);
    key.writeText(QStringLiteral("StartChar"), p.StartChar);
    key.writeText(QStringLiteral("StartCtlChar"), p.StartCtlChar);
    key.writeText(QStringLiteral("EndCharStr"), p.EndCharStr);
    key.writeInteger(QStringLiteral("LineDelay"), p.LineDelay);
    key.writeInteger(QStringLiteral("StartDelay"), p.StartDelay);
    key.writeInteger(QStringLiteral("SendDelay"), p.SendDelay);
    key.writeInteger(QStringLiteral("StopDelay"), p.StopDelay);
    key.writeInteger(QStringLiteral("ExitDelay"), p.ExitDelay);
    key.writeInteger(QStringLiteral("BreakDelay"), p.BreakDelay);
    key.writeText(QStringLiteral("StartPrgName"), p.StartPrgName);
    key.writeText(QStringLiteral("EndPrgName"), p.EndPrgName);
    key.writeText(QStringLiteral("StartCncName"), p.StartCncName);
    key.writeText(QStringLiteral("EndCncName"), p.EndCncName);
    key.writeText(QStringLiteral("SearchName"), p.SearchName);
    key.writeText(QStringLiteral("SearchExt"), p.SearchExt);
    key.writeText(QStringLiteral("Extention"), p.Extention);
    key.writeText(QStringLiteral("SaveName"), p.SaveName);
    key.writeBool(QStringLiteral("FileTime"), p.FileTime);
    key.writeBool(QStringLiteral("AddName"), p.AddName);
    key.writeBool(QStringLiteral("CheckEndProg"), p.CheckEndProg);
    key.writeBool(QStringLiteral("ClearSpace"), p.ClearSpace);
    key.writeInteger(QStringLiteral("Trailer"), p.Trailer);
    key.writeInteger(QStringLiteral("Header"), p.Header);
    key.writeInteger(QStringLiteral("LineStart"), p.LineStart);
    key.writeInteger(QStringLiteral("LineStep"), p.LineStep);
    key.writeInteger(QStringLiteral("LineSize"), p.LineSize);
    key.writeBool(QStringLiteral("LineFill"), p.LineFill);
    key.writeInteger(QStringLiteral("LineSpace"), p.LineSpace);
    return key.commit(error);
}

void readOptionsGroup(MachineProfile &p, SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    if (!key.exists())
        return;
    p.StartCtlChar = key.readText(QStringLiteral("StartCtlChar"));
    p.StartChar = key.readText(QStringLiteral("StartChar"));
    p.EndCharStr = key.readText(QStringLiteral("EndCharStr"));
    p.RequestName = key.readText(QStringLiteral("RequestName"));
    p.LogPath = key.readText(QStringLiteral("LogPath"));
    p.SendName = key.readText(QStringLiteral("SendName"));
    p.SourcePath = key.readText(QStringLiteral("SourcePath"));
    p.GroupPath = key.readText(QStringLiteral("GroupPath"));
    p.RcvEndOfLine = key.readText(QStringLiteral("RcvEndOfLine"));
    p.SndEndOfLine = key.readText(QStringLiteral("SndEndOfLine"));
    p.LineDelay = key.readInteger(QStringLiteral("LineDelay"));
    p.StartDelay = key.readInteger(QStringLiteral("StartDelay"));
    p.SendDelay = key.readInteger(QStringLiteral("SendDelay"));
    p.StopDelay = key.readInteger(QStringLiteral("StopDelay"));
    p.ExitDelay = key.readInteger(QStringLiteral("ExitDelay"));
    p.BreakDelay = key.readInteger(QStringLiteral("BreakDelay"));
    p.StartPrgName = key.readText(QStringLiteral("StartPrgName"));
    p.EndPrgName = key.readText(QStringLiteral("EndPrgName"));
    p.StartCncName = key.readText(QStringLiteral("StartCncName"));
    p.EndCncName = key.readText(QStringLiteral("EndCncName"));
    p.SearchName = key.readText(QStringLiteral("SearchName"));
    p.SearchExt = key.readText(QStringLiteral("SearchExt"));
    p.Extention = key.readText(QStringLiteral("Extention"));
    p.SaveName = key.readText(QStringLiteral("SaveName"));
    p.FileTime = key.readBool(QStringLiteral("FileTime"));
    p.CheckEndProg = key.readBool(QStringLiteral("CheckEndProg"));
    p.AddName = key.readBool(QStringLiteral("AddName"));
    p.ClearSpace = key.readBool(QStringLiteral("ClearSpace"));
    p.Trailer = key.readInteger(QStringLiteral("Trailer"));
    p.Header = key.readInteger(QStringLiteral("Header"));
    p.LineStart = key.readInteger(QStringLiteral("LineStart"));
    p.LineSize = key.readInteger(QStringLiteral("LineSize"));
    p.LineStep = key.readInteger(QStringLiteral("LineStep"));
    p.LineFill = key.readBool(QStringLiteral("LineFill"));
    p.LineSpace = key.readInteger(QStringLiteral("LineSpace"));
}

bool writeNumberingGroup(const MachineProfile &p, SettingsRoot root, const QString &keyPath, QString *error)
{
    SettingsKey key = OpenKey(root, keyPath);
    key.writeInteger(QStringLiteral("LineStart"), p.LineStart);
    key.writeInteger(QStringLiteral("LineStep"), p.LineStep);
    key.writeInteger(QStringLiteral("LineSize"), p.LineSize);
    key.writeBool(QStringLiteral("LineFill"), p.LineFill);
    key.writeInteger(QStringLiteral("LineSpace"), p.LineSpace);
    return key.commit(error);
}

void readNumberingGroup(MachineProfile &p, SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
    if (!key.exists())
        return;
    p.LineStart = key.readInteger(QStringLiteral("LineStart"));
    p.LineSize = key.readInteger(QStringLiteral("LineSize"));
    p.LineStep = key.readInteger(QStringLiteral("LineStep"));
    p.LineFill = key.readBool(QStringLiteral("LineFill"));
    p.LineSpace = key.readInteger(QStringLiteral("LineSpace"));
}

QString parityName(ParityKind parity)
{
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
    key.writeBool(QStringLiteral("DTRFlow"), (p.HWFlowOptions & HwUseDTR) != 0);
    key.writeBool(QStringLiteral("RTSFlow"), (p.HWFlowOptions & HwUseRTS) != 0);
    key.writeBool(QStringLiteral("SoftwareReceiveFlow"),
                  p.SWFlowOptions == SWFlowMode::Receive || p.SWFlowOptions == SWFlowMode::Both);
    key.writeBool(QStringLiteral("SoftwareTransmitFlow"),
                  p.SWFlowOptions == SWFlowMode::Transmit || p.SWFlowOptions == SWFlowMode::Both);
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
    p.Databits = std::clamp(key.readInteger(QStringLiteral("Databits")), 5, 8);
    p.Stopbits = std::clamp(key.readInteger(QStringLiteral("Stopbits")), 1, 2);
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
    p.AlwaysOn = readAlwaysOn(root, keyPath);
}

bool readAlwaysOn(SettingsRoot root, const QString &keyPath)
{
    const SettingsKey key = OpenKey(root, keyPath);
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
    if (key.exists())
        p.MachineName = key.readText(QStringLiteral("Machine"));
}

QStringList readMachineList(SettingsRoot root, const QString &keyPath)
{
    return OpenKey(root, keyPath).subKeyNames();
}

bool removeMachineKey(SettingsRoot root, const QString &machine, QString *error)
{
    if (machine.trimmed().isEmpty() || machine.contains(QLatin1Char('\\')))
        return true; // would name the whole machine list or a key below another machine
    SettingsKey key(root, MachinesKeyPath + QLatin1Char('\\') + machine);
    if (!key.exists())
        return true;
    key.removeKey();
    return key.commit(error);
}
