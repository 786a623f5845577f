#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The logbook: one dated line per transfer event, appended to the machine's logbook file.

namespace LogText {
inline const QString SendDelayStart = QStringLiteral(" [?] Verzögerung beim Start");
inline const QString SendCommandFileNotFound = QStringLiteral(" [?] Dateiname nicht gefunden");
inline const QString TransmitPrefix = QStringLiteral(" [T] "); // + full path of the program file
inline const QString NoStartChar = QStringLiteral(" [T] kein Start-Zeichen gefunden");
inline const QString TransmitFileNotFound = QStringLiteral(" [T] Dateiname nicht gefunden");
inline const QString TransmitEnd = QStringLiteral(" [T] Ende der Übertragung");
inline const QString ReceptionStart = QStringLiteral(" [R] Empfang freigeben");
inline const QString RequestNotFound = QStringLiteral(" [R] Anfrage nicht gefunden");
inline const QString ProtocolEnd = QStringLiteral(" [A] Protokoll beendet");

// " [T] " + path of the program file about to be sent; when the file was found under a
// name that differs from the one asked for (in letter case), the line names both.
QString transmit(const QString &path, const QString &requestedName = QString());
// " [R] " + NC name + "  ...  " + program name, when a reception has ended.
QString receptionEnd(const QString &ncName, const QString &programName);
} // namespace LogText

// Appends `line` and Cr Lf, in code page 1252, to the file `logbookFile`: opened (or
// created), written and closed for every line. A logbook that cannot be written (a folder in
// its place, a full or read-only disk) keeps its lines in memory, the last MaxPendingLines
// of them, and writes them before the next line once it can; the problem is told once to
// the problem observer, and again only after the logbook could be written meanwhile.
void appendToLogbook(const QString &logbookFile, const QString &line);
inline constexpr int MaxPendingLogbookLines = 10000;

// Hears "Logbuch <Pfad> kann nicht geschrieben werden: <Grund>" once per failing logbook
// (the window shows it in its status bar, the service prints it); an empty function hears
// nothing.
using LogbookProblemObserver = std::function<void(const QString &message)>;
void setLogbookProblemObserver(LogbookProblemObserver observer);
// The lines of `logbookFile` waiting in memory for it to be writable again.
int pendingLogbookLines(const QString &logbookFile);

// Hears every line handed to appendToLogbook (the service echoes them to its journal); an
// empty function hears nothing.
using LogbookObserver = std::function<void(const QString &logbookFile, const QString &line)>;
void setLogbookObserver(LogbookObserver observer);

// logTimeStamp(now) + text: the whole line for appendToLogbook.
QString logbookLine(const QString &text, const QDateTime &now = QDateTime::currentDateTime());
