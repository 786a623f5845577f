#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct MachineProfile;

// Turning a program file into the lines that go to the machine: find the file, read its
// lines, drop the closing end line, fill in the program number and name the machine expects
// and choose the first line to send. Every step is a plain function; prepareSendQueue runs
// them in order on the whole file. The transmission reads the file while it sends it
// (SendLineStream), which runs the same steps on the head and the tail alone and gives the
// same lines.

// The file `name` in the machine's source folder, else in its group folder; empty when it is
// in neither. `name` is a bare file name: one that names a folder (it holds "\", "/" or ":",
// or is "." or "..") is never looked up, so that a name sent by a machine cannot reach a
// file outside the two folders. When no file in either folder bears the name exactly, a file
// whose name differs in letter case only is taken (source folder first; of several such
// names the first in sort order). An empty folder setting is never searched.
//
// The scope says where a found file may really lie: for the operator's own send, wherever a
// link in the folders leads; for a name a machine asked for, only inside the two folders
// (links resolved), so that the machine cannot have a file sent from elsewhere.
enum class SendFileScope { FollowLinks, InsideFolders };
QString locateSendFile(const MachineProfile &profile, const QString &name,
                       SendFileScope scope = SendFileScope::FollowLinks);

// One entry per text line: a line ends at Cr Lf, Cr or Lf; a line break at the very end
// makes no empty last line; a NUL character ends the text.
QStringList splitSendLines(const QByteArray &bytes);

// Deletes the last line when `endCharText` is not empty and the line begins with it: the
// send loop sends the end character itself after the last line.
void dropClosingEndLine(QStringList &lines, const QString &endCharText);

// The first line holding "(&%" becomes "(" + sendName + "/00000000" + '"' + the file name
// without extension + ")".
void replaceMarkerLine(QStringList &lines, const QString &sendName, const QString &name);

// Index of the first line holding `startCncName`; -1 when none does or the name is empty.
int findStartLine(const QStringList &lines, const QString &startCncName);

// The start line with the program number the machine expects: rebuilt from the file's
// extension when SendName holds "?", then its number replaced by the send number text.
QString numberStartLine(const QString &line, const QString &name, const MachineProfile &profile);

// Puts the program name (the file name `name`) into the start line or the line after it,
// when AddName is on and the start line is not the last line.
void placeProgramName(QStringList &lines, int startLine, const QString &name, const MachineProfile &profile);

// The first line to send: the start line, or the line before it (the one with the start
// character) when the start character is not the NC-name mark. Never before the first line.
int firstLineToSend(int startLine, const MachineProfile &profile);

struct PreparedQueue
{
    enum class Result {
        FileNotFound, // in neither folder
        Unreadable,   // found but could not be read; `error` says why
        NoStartLine,  // empty, or no line holds StartCncName; `lines` hold the file
        Ready,
    };
    Result result = Result::FileNotFound;
    QString path;
    QString error;
    QStringList lines;
    int sendIndex = -1;
    int sendLast = -1;
};

// All steps for the file `name` with the settings of `profile`.
PreparedQueue prepareSendQueue(const MachineProfile &profile, const QString &name);
