#pragma once

#include <QString>

enum class ParityKind { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

// Hardware handshake lines; DTRFlow stands for UseDTR + RequireDSR, RTSFlow for UseRTS +
// RequireCTS.
enum HWFlowOption : unsigned {
    HwUseDTR = 1u << 0,
    HwUseRTS = 1u << 1,
    HwRequireDSR = 1u << 2,
    HwRequireCTS = 1u << 3,
};
using HWFlowOptionSet = unsigned;

enum class SWFlowMode { None, Receive, Transmit, Both };

// The settings of the current machine tool, with the values derived from them. The program
// keeps one of these for the machine chosen in the main window; every area reads it.
struct MachineProfile
{
    QString MachineName;

    // Options group
    QString SourcePath;
    QString GroupPath;
    QString LogPath;
    QString RequestName;
    QString SendName;
    QString StartChar;
    QString StartCtlChar;
    QString EndCharStr;
    bool CheckEndProg = false;
    bool AddName = false;
    int Header = 0;
    int Trailer = 0;
    QString SndEndOfLine;
    QString RcvEndOfLine;
    int StartDelay = 0;
    int SendDelay = 0;
    int LineDelay = 0;
    int StopDelay = 0;
    int ExitDelay = 0;
    int BreakDelay = 0;
    QString StartCncName;
    QString EndCncName;
    QString StartPrgName;
    QString EndPrgName;
    QString SearchName;
    QString SearchExt;
    QString Extention;
    QString SaveName;
    bool FileTime = false;
    bool ClearSpace = false;
    int LineStart = 0;
    int LineStep = 0;
    int LineSize = 0;
    bool LineFill = false;
    int LineSpace = 0;
    // How long a program's versions are kept: all of the last VersionDays days (0 = all,
    // whatever their age) and at least the newest VersionMinimum. Machines stored before the
    // setting existed have the defaults.
    int VersionDays = 90;
    int VersionMinimum = 10;

    // ComPort group
    int ComPort = 0;
    int Baud = 0;
    ParityKind Parity = ParityKind::None;
    int Databits = 0;
    int Stopbits = 0;
    HWFlowOptionSet HWFlowOptions = 0;
    SWFlowMode SWFlowOptions = SWFlowMode::None;
    int XonChar = 0;
    int XoffChar = 0;
    // The machine is served from start to end, whichever machine the window shows (and by
    // the service without a window); off for machines stored before the setting existed.
    bool AlwaysOn = false;

    // Derived values: valid after computeDerivedValues has run for the current settings.
    QString LogbookFile;
    QString HeaderText;
    QString TrailerText;
    QString SendLineEnd;
    QString ReceiveLineEndName;
    QString EndCharText;

    friend bool operator==(const MachineProfile &, const MachineProfile &) = default;
};

// The longest leader or trailer text (HeaderText, TrailerText). The port's output buffer
// takes far fewer characters at once; the cap keeps a huge count from a settings file from
// costing gigabytes of memory.
constexpr int MaxControlTextLength = 65535;

// Sets the machine name and every setting that has a default, then creates the machine's
// three folders (with their parents; failures are silent). StartCtlChar and CheckEndProg
// have no default and keep their values. Writes nothing to the store.
void setProfileDefaults(MachineProfile &profile, const QString &machineName);

// Recomputes the derived values; run after every load or change of the Options group and
// after the machine name changes.
void computeDerivedValues(MachineProfile &profile);

// A character code as typed into a settings field: blanks first, an optional sign, then
// decimal digits, or hexadecimal digits after "$" or "0x" (or a bare "x" where `bareX`).
struct CodeNumber
{
    bool valid = false;          // the text reads as such a number
    bool negative = false;       // it has a minus sign
    unsigned long long tail = 0; // the value of its last 15 digits: the same low eight bits
    bool fitsInt32 = false;      // the whole number fits a signed 32-bit number
};
CodeNumber parseCodeNumber(const QString &text, bool bareX);

// The number that EndCharStr stands for, when it reads as a whole number (no bare "x").
bool parseEndCharNumber(const QString &text, long long *number);
