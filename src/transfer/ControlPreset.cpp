#include "transfer/ControlPreset.h"

#include <functional>

namespace {

QString parityName(ParityKind parity)
{
    static const char *const names[] = {"None", "Odd", "Even", "Mark", "Space"};
    const int index = int(parity);
    return index >= 0 && index < 5 ? QString::fromLatin1(names[index]) : QString::number(index);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("ein") : QStringLiteral("aus");
}

bool sendsSoftware(SWFlowMode mode)
{
    return mode == SWFlowMode::Transmit || mode == SWFlowMode::Both;
}

bool receivesSoftware(SWFlowMode mode)
{
    return mode == SWFlowMode::Receive || mode == SWFlowMode::Both;
}

// One setting of a part: its caption and its value as text, in the dialog's controls and in
// the preset.
template <typename Settings> struct Field
{
    QString caption;
    std::function<QString(const Settings &)> current;
    std::function<QString(const ControlPreset &)> wanted;
};

const QList<Field<MachineProfile>> &lineFields()
{
    using F = Field<MachineProfile>;
    static const QList<F> fields = {
        F{QStringLiteral("Baudrate"), [](const MachineProfile &p) { return QString::number(p.Baud); },
          [](const ControlPreset &c) { return QString::number(c.baud); }},
        F{QStringLiteral("Parität"), [](const MachineProfile &p) { return parityName(p.Parity); },
          [](const ControlPreset &c) { return parityName(c.parity); }},
        F{QStringLiteral("Daten Bits"), [](const MachineProfile &p) { return QString::number(p.Databits); },
          [](const ControlPreset &c) { return QString::number(c.dataBits); }},
        F{QStringLiteral("Stop Bits"), [](const MachineProfile &p) { return QString::number(p.Stopbits); },
          [](const ControlPreset &c) { return QString::number(c.stopBits); }},
        F{QStringLiteral("DTR/DSR"),
          [](const MachineProfile &p) { return onOff(p.HWFlowOptions & HwUseDTR); },
          [](const ControlPreset &c) { return onOff(c.dtrDsr); }},
        F{QStringLiteral("RTS/CTS"),
          [](const MachineProfile &p) { return onOff(p.HWFlowOptions & HwUseRTS); },
          [](const ControlPreset &c) { return onOff(c.rtsCts); }},
        F{QStringLiteral("Software-Transfer"),
          [](const MachineProfile &p) { return onOff(sendsSoftware(p.SWFlowOptions)); },
          [](const ControlPreset &c) { return onOff(sendsSoftware(c.softwareFlow)); }},
        F{QStringLiteral("Software-Empfang"),
          [](const MachineProfile &p) { return onOff(receivesSoftware(p.SWFlowOptions)); },
          [](const ControlPreset &c) { return onOff(receivesSoftware(c.softwareFlow)); }},
    };
    return fields;
}

QString lineEndText(const QString &first, const QString &second)
{
    return second.trimmed().isEmpty() ? first : first + QLatin1Char(' ') + second;
}

const QList<Field<ProtocolControls>> &formatFields()
{
    using F = Field<ProtocolControls>;
    using C = ProtocolControls;
    using P = ControlPreset;
    static const QList<F> fields = {
        F{QStringLiteral("NC-Programmstart beginnt bei"), [](const C &c) { return c.StartChar.trimmed(); },
          [](const P &p) { return p.startChar; }},
        F{QStringLiteral("Zusätzliches Zeichen am Ende senden"),
          [](const C &c) { return c.EndCharStr.trimmed(); }, [](const P &p) { return p.endChar; }},
        F{QStringLiteral("Zusätzliches Zeichen mit Zeilenende abschließen"),
          [](const C &c) { return onOff(c.CheckEndProg); },
          [](const P &p) { return onOff(p.endCharLineEnd); }},
        F{QStringLiteral("Vorspann (Ctl-Zeichen)"), [](const C &c) { return c.Header.trimmed(); },
          [](const P &p) { return QString::number(p.leader); }},
        F{QStringLiteral("Nachspann (Ctl-Zeichen)"), [](const C &c) { return c.Trailer.trimmed(); },
          [](const P &p) { return QString::number(p.trailer); }},
        F{QStringLiteral("Zeilenende beim Senden"),
          [](const C &c) { return lineEndText(c.LabelA, c.LabelB); },
          [](const P &p) { return lineEndText(p.sendLineEndFirst, p.sendLineEndSecond); }},
        F{QStringLiteral("Zeilenende beim Empfang"),
          [](const C &c) { return c.RcvCr ? QStringLiteral("Cr") : QStringLiteral("Lf"); },
          [](const P &p) { return p.receiveAtCr ? QStringLiteral("Cr") : QStringLiteral("Lf"); }},
        F{QStringLiteral("NC-Namen suchen von"), [](const C &c) { return c.StartCncName.trimmed(); },
          [](const P &p) { return p.ncNameStart; }},
        F{QStringLiteral("NC-Namen suchen bis"), [](const C &c) { return c.EndCncName; },
          [](const P &p) { return p.ncNameEnd; }},
        F{QStringLiteral("Prog.-Namen suchen von"), [](const C &c) { return c.StartPrgName.trimmed(); },
          [](const P &p) { return p.programNameStart; }},
        F{QStringLiteral("Prog.-Namen suchen bis"), [](const C &c) { return c.EndPrgName.trimmed(); },
          [](const P &p) { return p.programNameEnd; }},
        F{QStringLiteral("Speichern unter"), [](const C &c) { return c.SaveName; },
          [](const P &p) { return p.saveName; }},
        F{QStringLiteral("NC-Programmnummer festlegen"), [](const C &c) { return c.SendName.trimmed(); },
          [](const P &p) { return p.sendName; }},
        F{QStringLiteral("Vordefinierten NC-Prog.-Namen mitsenden"),
          [](const C &c) { return onOff(c.AddName); }, [](const P &p) { return onOff(p.addName); }},
    };
    return fields;
}

template <typename Settings>
QList<PresetChange> changesOf(const QList<Field<Settings>> &fields, const Settings &settings,
                              const ControlPreset &preset)
{
    QList<PresetChange> changes;
    for (const auto &field : fields) {
        const QString before = field.current(settings);
        const QString after = field.wanted(preset);
        if (before != after)
            changes.append({field.caption, before, after});
    }
    return changes;
}

template <typename Settings> QString matchOf(const QList<Field<Settings>> &fields, const Settings &settings)
{
    for (const ControlPreset &preset : ControlPresets::all())
        if (changesOf(fields, settings, preset).isEmpty())
            return preset.name;
    return ControlPresets::CustomName;
}

// A blank shows as such in the change list.
QString shown(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("(leer)");
    if (value.trimmed().isEmpty())
        return QStringLiteral("(Leerzeichen)");
    return value;
}

} // namespace

namespace ControlPresets {

const QList<ControlPreset> &all()
{
    // The presets in the order listed; each names only what differs from the defaults of
    // ControlPreset.
    static const QList<ControlPreset> presets = {
        {
            .name = QStringLiteral("Fanuc (0i, 16i/18i/21i, 30i; ISO-Code)"),
            .source = QStringLiteral(
                "FANUC Parameter-Handbuch B-63950EN, Kap. 3 (Leser-/Stanzer-Schnittstelle): ISO-Code mit LF "
                "als Satzende, Programm zwischen %, O-Nummer mit Kommentar. Baudrate und Stoppbits stehen in "
                "den "
                "Parametern 0103 und 0101 der Maschine: 4800 Bd mit 2 Stoppbits ist die übliche Einstellung, "
                "an der Steuerung prüfen."),
            .baud = 4800,
            .parity = ParityKind::Even,
            .dataBits = 7,
            .stopBits = 2,
            .softwareFlow = SWFlowMode::Both,
            .sendLineEndFirst = QStringLiteral("Lf"),
            .sendLineEndSecond = BlankLineEndName,
        },
        {
            .name = QStringLiteral("Haas"),
            .source = QStringLiteral(
                "Haas Bedienungsanleitung Fräsmaschinen (96-8000), RS-232: Einstellungen 11 Baudrate 9600, "
                "12 Parität gerade, 13 Stoppbits 2, 14 Synchronisierung XON/XOFF, 25 Satzende CR LF, "
                "37 Datenbits 7; Programm zwischen %, O-Nummer mit Kommentar."),
            .parity = ParityKind::Even,
            .dataBits = 7,
            .stopBits = 2,
            .softwareFlow = SWFlowMode::Both,
        },
        {
            .name = QStringLiteral("Siemens Sinumerik 840D/810D (V.24)"),
            .source = QStringLiteral(
                "SINUMERIK 840D/810D Funktionshandbuch Grundmaschine (FB1), Kommunikation (K4), "
                "V.24-Parameter: "
                "Geräteart RTS/CTS, 9600 Bd, 8 Datenbits, keine Parität, 1 Stoppbit; Sonderbits ab Werk "
                "01001100 (Satzende CR LF, Stopp beim Übertragungsendezeichen 1AH, Lochstreifenformat, ohne "
                "Vor- und Nachspann); Programmkopf %_N_NAME_MPF."),
            .rtsCts = true,
            .endChar = QStringLiteral("26"),
            .endCharLineEnd = false,
            .ncNameStart = QStringLiteral("%_N_"),
            .ncNameEnd = QStringLiteral("_MPF"),
            .saveName = QStringLiteral("CNC"),
        },
        {
            .name = QStringLiteral("Heidenhain TNC (Klartext, Betriebsart EXT)"),
            .source = QStringLiteral(
                "HEIDENHAIN Technisches Handbuch TNC / Serviceanleitung Datenschnittstellen, MP5020 "
                "(Standard-Datenschnittstelle: 7 Datenbits, gerade Parität, 1 Stoppbit, Übertragungsstopp "
                "durch DC3) und MP5010 (Programmende ETX); Programm von BEGIN PGM NAME MM bis END PGM. "
                "Die Baudrate wählt der Bediener an der TNC (9600 Bd üblich)."),
            .parity = ParityKind::Even,
            .dataBits = 7,
            .softwareFlow = SWFlowMode::Both,
            .startChar = QStringLiteral("BEGIN PGM"),
            .endChar = QStringLiteral("3"),
            .endCharLineEnd = false,
            // Each start character is looked for behind the one before, so "PGM" finds the name
            // after "BEGIN PGM" whether or not the block number comes first; a blank ends it.
            .ncNameStart = QStringLiteral("PGM"),
            .ncNameEnd = QStringLiteral(" "),
            .saveName = QStringLiteral("CNC"),
        },
        {
            .name = QStringLiteral("Mazak (Mazatrol, ISO/EIA-Programme)"),
            .source = QStringLiteral(
                "Mazak-Handbuch, Anhang »Cable of Data Communication«, Maschinenparameter der "
                "Datenübertragung: "
                "8 Datenbits, keine Parität, 2 Stoppbits; Mazatrol M1/M2 fest 4800 Bd, M PLUS/M32 über "
                "Parameter G1 (2 = 4800 Bd); Handshake XON/XOFF oder RTS/CTS je nach Kabel."),
            .baud = 4800,
            .stopBits = 2,
            .softwareFlow = SWFlowMode::Both,
        },
        {
            .name = QStringLiteral("Okuma (OSP)"),
            .source = QStringLiteral(
                "Okuma America, »The Complete Handbook of Serial Communications« (ABC1000, 1998): "
                "OSP-Steuerungen "
                "mit 7 Datenbits, gerader Parität, 2 Stoppbits und DC-Codes (XON/XOFF); Programmkopf "
                "$NAME.MIN%. Die Baudrate steht in den Parametern der Steuerung (4800 Bd üblich)."),
            .baud = 4800,
            .parity = ParityKind::Even,
            .dataBits = 7,
            .stopBits = 2,
            .softwareFlow = SWFlowMode::Both,
            .startChar = QStringLiteral("$"),
            .ncNameStart = QStringLiteral("$"),
            .ncNameEnd = QStringLiteral("."),
            .saveName = QStringLiteral("CNC"),
        },
    };
    return presets;
}

const ControlPreset *find(const QString &name)
{
    for (const ControlPreset &preset : all())
        if (preset.name == name)
            return &preset;
    return nullptr;
}

QList<PresetChange> lineChanges(const MachineProfile &profile, const ControlPreset &preset)
{
    return changesOf(lineFields(), profile, preset);
}

void applyLine(MachineProfile &profile, const ControlPreset &preset)
{
    profile.Baud = preset.baud;
    profile.Parity = preset.parity;
    profile.Databits = preset.dataBits;
    profile.Stopbits = preset.stopBits;
    HWFlowOptionSet hardware = 0;
    if (preset.dtrDsr)
        hardware |= HwUseDTR | HwRequireDSR;
    if (preset.rtsCts)
        hardware |= HwUseRTS | HwRequireCTS;
    profile.HWFlowOptions = hardware;
    profile.SWFlowOptions = preset.softwareFlow;
    // The handshake characters every control uses: DC1 and DC3.
    if (preset.softwareFlow != SWFlowMode::None) {
        profile.XonChar = 17;
        profile.XoffChar = 19;
    }
}

QString lineMatch(const MachineProfile &profile)
{
    return matchOf(lineFields(), profile);
}

QList<PresetChange> formatChanges(const ProtocolControls &controls, const ControlPreset &preset)
{
    return changesOf(formatFields(), controls, preset);
}

void applyFormat(ProtocolControls &controls, const ControlPreset &preset)
{
    controls.StartChar = preset.startChar;
    controls.EndCharStr = preset.endChar;
    controls.CheckEndProg = preset.endCharLineEnd;
    controls.Header = QString::number(preset.leader);
    controls.Trailer = QString::number(preset.trailer);
    controls.LabelA = preset.sendLineEndFirst;
    controls.LabelB = preset.sendLineEndSecond;
    controls.RcvCr = preset.receiveAtCr;
    controls.RcvLf = !preset.receiveAtCr;
    controls.StartCncName = preset.ncNameStart;
    controls.EndCncName = preset.ncNameEnd;
    controls.StartPrgName = preset.programNameStart;
    controls.EndPrgName = preset.programNameEnd;
    controls.SaveName = preset.saveName;
    controls.SendName = preset.sendName;
    controls.AddName = preset.addName;
}

QString formatMatch(const ProtocolControls &controls)
{
    return matchOf(formatFields(), controls);
}

QString changeList(const QList<PresetChange> &changes)
{
    QStringList lines;
    for (const PresetChange &change : changes)
        lines.append(change.setting + QStringLiteral(": ") + shown(change.before) + QStringLiteral(" → ") +
                     shown(change.after));
    return lines.join(QLatin1Char('\n'));
}

} // namespace ControlPresets
