#pragma once

#include <QList>
#include <QString>

// Receptions that never ended (the program crashed, was killed or lost its power) are found
// at the next start in the journals they left (ReceptionJournal) and stored like a reception
// cut off: for the machine they came from, beside its programs, as name + " (unvollständig)".

struct RescuedReception
{
    QString Machine;
    QString StoredPath;  // where the lines are now; empty when they could not be stored
    QString Message;     // why not, for the user; empty when stored where they belonged
    QString JournalPath; // the journal, kept when the lines could not be stored anywhere
};

// Stores every journal left in `journalFolder` with the settings of its machine (read from
// the current user's settings), writes " [R] Empfang nach Absturz gerettet: <name>" into
// that machine's logbook and removes the journal. A request is dropped, as it would have
// been; a journal that holds no received line is dropped too.
QList<RescuedReception> rescueLeftoverReceptions(const QString &journalFolder);

// The one message that tells the user what was rescued and where.
QString rescuedReceptionsMessage(const QList<RescuedReception> &rescued);
