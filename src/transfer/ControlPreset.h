#pragma once

#include "library/MachineProfile.h"
#include "transfer/ProtocolSettings.h"

#include <QList>
#include <QString>

// The factory settings of a common machine control, as its maker documents them: the line
// (baud rate, parity, data and stop bits, handshake) and the program format (start and end
// characters, leader and trailer, line ends, where the names of a received program stand).
// The interface dialog offers the line part, the transfer configuration the format part;
// each shows what a preset would change before it changes anything.
struct ControlPreset
{
    QString name;   // as listed under "Steuerung"
    QString source; // where the values come from, shown beside the list

    // the line
    int baud = 9600;
    ParityKind parity = ParityKind::None;
    int dataBits = 8;
    int stopBits = 1;
    bool dtrDsr = false;
    bool rtsCts = false;
    SWFlowMode softwareFlow = SWFlowMode::None;

    // the program format, as the transfer configuration's controls hold it; the defaults are
    // those most controls share
    QString startChar = QStringLiteral("%");
    QString endChar = QStringLiteral("%");
    bool endCharLineEnd = true;
    int leader = 0;
    int trailer = 0;
    QString sendLineEndFirst = QStringLiteral("Cr");  // "Cr" or "Lf"
    QString sendLineEndSecond = QStringLiteral("Lf"); // "Lf", "Cr" or two blanks
    bool receiveAtCr = false;                         // a received line ends at CR, else at LF
    QString ncNameStart = QStringLiteral("O");
    QString ncNameEnd = QStringLiteral("(");
    QString programNameStart = QStringLiteral("(");
    QString programNameEnd = QStringLiteral(")");
    QString saveName = QStringLiteral("PRG"); // "CNC", "CNC PRG", "PRG" or "PRG CNC"
    // The program goes out as it is: its own number ("*") and no name put into its head,
    // whose form the control prescribes.
    QString sendName = QStringLiteral("*");
    bool addName = false;
};

// One setting a preset would change: its caption and the values before and after, as the
// dialogs show them.
struct PresetChange
{
    QString setting;
    QString before;
    QString after;

    friend bool operator==(const PresetChange &, const PresetChange &) = default;
};

namespace ControlPresets {

// The entry for settings that match no preset; choosing it changes nothing.
inline const QString CustomName = QStringLiteral("Eigene Einstellungen");

// The presets in the order listed, without the custom entry.
const QList<ControlPreset> &all();
// The preset of that name; nullptr for the custom entry and unknown names.
const ControlPreset *find(const QString &name);

// The line part (interface dialog), on the profile the dialog's controls stand for.
QList<PresetChange> lineChanges(const MachineProfile &profile, const ControlPreset &preset);
void applyLine(MachineProfile &profile, const ControlPreset &preset);
// The preset whose line part the profile has, else CustomName.
QString lineMatch(const MachineProfile &profile);

// The format part (transfer configuration), on the texts of the dialog's controls.
QList<PresetChange> formatChanges(const ProtocolControls &controls, const ControlPreset &preset);
void applyFormat(ProtocolControls &controls, const ControlPreset &preset);
QString formatMatch(const ProtocolControls &controls);

// "Baudrate: 2400 → 4800" lines, one per change.
QString changeList(const QList<PresetChange> &changes);

} // namespace ControlPresets
