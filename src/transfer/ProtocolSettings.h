#pragma once

#include "library/MachineProfile.h"
#include "library/SpinValue.h"

#include <QString>

// The transfer settings as the controls of the transfer configuration dialog hold them:
// texts as typed, the states of the check boxes and the captions of the two labels that
// name the send line end. The dialog fills its controls from these and hands them back;
// the rules of showing and taking over live here, away from the widgets.
struct ProtocolControls
{
    // page "Verzeichnisse"
    QString SourcePath;
    QString GroupPath;
    QString LogPath;

    // page "Synchronisierung": the texts of the six spin fields
    QString StartDelay;
    QString SendDelay;
    QString LineDelay;
    QString StopDelay;
    QString ExitDelay;
    QString BreakDelay;

    // page "Senden"
    QString StartCtlChar;
    QString StartChar;
    QString Header;
    QString Trailer;
    bool AddName = false;
    QString LabelA; // first character name of the send line end: "Cr" or "Lf"
    QString LabelB; // second one: "Lf", "Cr" or two blanks
    QString SendName;
    QString EndCharStr;
    bool CheckEndProg = false;

    // page "Empfangen"
    QString StartCncName;
    QString EndCncName;
    QString StartPrgName;
    QString EndPrgName;
    QString SearchName;
    QString SearchExt;
    QString Extention;
    bool RcvCr = false;
    bool RcvLf = false;
    bool ClearSpace = false;
    bool FileTime = false;
    QString SaveName;

    // below the pages
    QString RequestName;
};

inline constexpr SpinRange StartDelayRange{1, 60};
inline constexpr SpinRange SendDelayRange{1, 60};
// 0: no line delay, the output is paced by the output buffer and the handshake alone. An
// emptied field still means one tick.
inline constexpr SpinRange LineDelayRange{0, 20, 1};
inline constexpr SpinRange StopDelayRange{1, 10};
inline constexpr SpinRange ExitDelayRange{1, 60};
inline constexpr SpinRange BreakDelayRange{1, 90};

// The largest leader or trailer accepted: it goes out in one write together with a line,
// which must fit into the half of the 4096-byte output buffer that a line may use.
inline constexpr int MaximumLeaderCount = 1000;

// The blank caption of the second line-end label.
inline const QString BlankLineEndName = QStringLiteral("  ");

// What the controls show for a profile: spin values outside their range as the nearest
// bound, the send line end split into its two character names.
ProtocolControls protocolControlsFromProfile(const MachineProfile &profile);

// The controls whose take-over can fail.
enum class ProtocolField { None, Trailer, Header, SourcePath, GroupPath, LogPath, StartChar };

// Why settings keep every reception out while the line shows "offen": no start text, or with
// software handshake XON and XOFF alike or one of them in the start text (the driver swallows
// them). Empty when nothing does.
QString receptionSilencedBy(const MachineProfile &profile);
// The handshake part of it alone (what the interface dialog sets).
QString handshakeSilencesReception(const MachineProfile &profile);

struct ProtocolSaveResult
{
    bool Ok = true;
    ProtocolField Field = ProtocolField::None; // the field to correct
    QString Message;                           // what to tell the user
};

// Takes the controls over into the profile and creates the three folders. Texts are
// trimmed except StartCtlChar; a spin text that is not a number gives 1. A leader or
// trailer text that is not a whole number (or above MaximumLeaderCount), or an empty folder
// field, fails the save: the profile keeps every value it had, no folder is created, and the
// result names the field. A folder that cannot be created for another reason is skipped.
ProtocolSaveResult saveProtocolControls(const ProtocolControls &controls, MachineProfile &profile);

// The caption after a click on the first line-end label: "Cr" becomes "Lf", anything else "Cr".
QString nextFirstLineEndName(const QString &caption);
// The caption after a click on the second one: "Lf" -> blank -> "Cr" -> "Lf"; anything
// else becomes the blank caption.
QString nextSecondLineEndName(const QString &caption);
