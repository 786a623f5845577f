#pragma once

#include "transfer/ReceivedLineList.h"

#include <QString>

// The kind of the last control-character event (Cr, Lf, NUL) since the last data character.
enum class LastControlKind { None, CRT, LFD, NUL };

// Everything the receive path keeps between serial events; owned by the machine's reception
// for as long as its transfer session lives.
struct ReceptionState
{
    QString LineBuffer;             // characters of the line being assembled
    ReceivedLineList ReceivedLines; // header line, then the received lines
    QString NcName;                 // text after StartCncName
    QString ProgramName;            // program name found; after the end: the built file name
    bool Receiving = false;
    bool EndFound = false;        // a program-end line came and no data line after it
    bool IsRequest = false;       // the NC name equals RequestName
    bool NcSearchPending = false; // every completed line is tested for StartCncName
    bool NcInThisLine = false;    // the names are taken from the line now being completed
    bool ProgramNameNext = false; // the program name is taken (again) from the next line
    LastControlKind LastControl = LastControlKind::None;
    int EndWaitTicks = 0;  // end-wait after a program-end line
    bool BodySeen = false; // a data or program-end line has come: the head is over

    // Line ends of the kind the profile does not ask for. Until one of the set kind comes,
    // they end lines: a machine that ends its lines with Cr alone while the profile says Lf
    // (or the reverse) loses nothing. Whether they do is decided by the character after the
    // first one (the set kind right after it is a Cr Lf pair).
    bool SetLineEndSeen = false;      // a line end of the set kind came in this reception
    bool OtherLineEndPending = false; // one of the other kind ended the line buffer
    bool OtherLineEnds = false;       // lines end with the other kind in this reception
};
