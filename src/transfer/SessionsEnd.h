#pragma once

#include <QList>
#include <QString>

class TransferSession;

// The end of the program for all its sessions, shared by the window's close and the service's
// stop: first halt (receptions stored, nothing new written), then wait while the ports still
// hold output (bounded by the caller), then close.
namespace SessionsEnd {

// Every running reception is stored as cut off, with `reason` in its logbook (a program that
// could not be stored where it belonged is reported); every transmission writes nothing more.
void halt(const QList<TransferSession *> &sessions, const QString &reason);
// The milliseconds the slowest port needs for the output it still holds; -1 when all is out.
int longestDrainMs(const QList<TransferSession *> &sessions);
// The bytes the ports still hold, all together.
int pendingOutput(const QList<TransferSession *> &sessions);
bool isDrained(const QList<TransferSession *> &sessions);
// Every port closed (dropping what is left), and every machine's logbook, once, its last line.
void close(const QList<TransferSession *> &sessions);

} // namespace SessionsEnd
