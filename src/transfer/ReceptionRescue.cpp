#include "transfer/ReceptionRescue.h"

#include "library/Cp1252.h"
#include "library/Logbook.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "platform/SettingsKey.h"
#include "transfer/ReceivedName.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/Reception.h"
#include "transfer/ReceptionJournal.h"

#include <QDir>
#include <QFile>

QList<RescuedReception> rescueLeftoverReceptions(const QString &journalFolder)
{
    QList<RescuedReception> rescued;
    for (const ReceptionJournal::Leftover &leftover : ReceptionJournal::leftovers(journalFolder)) {
        MachineProfile profile;
        profile.MachineName = leftover.Machine;
        try {
            readOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(leftover.Machine));
        } catch (const SettingsError &) {
            // The values read so far are used; a program with no folder goes to a rescue folder.
        }
        computeDerivedValues(profile);

        QStringList lines = Cp1252::decode(leftover.Content).split(QStringLiteral("\r\n"));
        lines.removeLast(); // the text ends with a line end
        const ReceivedNames names = findReceivedNames(profile, lines.mid(1));
        if (lines.size() < 2 || names.IsRequest) {
            QFile::remove(leftover.Path);
            continue;
        }

        const QString name = buildReceivedName(names.NcName, names.ProgramName, profile.SaveName,
                                               profile.FileTime, leftover.LastWritten);
        const ReceivedProgramStoreResult result = storeIncompleteProgram(
            profile.SourcePath, name, {leftover.Content}, receptionRescueFolders(profile.LogPath));
        RescuedReception entry;
        entry.Machine = leftover.Machine;
        entry.StoredPath = result.Stored ? result.Path : result.RescuedPath;
        if (!result.Stored)
            entry.Message = receivedProgramStoreMessage(result);
        if (entry.StoredPath.isEmpty()) {
            entry.JournalPath = leftover.Path; // tried again at the next start
        } else {
            appendToLogbook(profile.LogbookFile,
                            logbookLine(QStringLiteral(" [R] Empfang nach Absturz gerettet: ") +
                                        QDir::toNativeSeparators(entry.StoredPath)));
            QFile::remove(leftover.Path);
        }
        rescued << entry;
    }
    return rescued;
}

QString rescuedReceptionsMessage(const QList<RescuedReception> &rescued)
{
    QStringList parts;
    for (const RescuedReception &entry : rescued) {
        if (!entry.StoredPath.isEmpty())
            parts << QStringLiteral("%1: %2").arg(entry.Machine, QDir::toNativeSeparators(entry.StoredPath));
        if (!entry.Message.isEmpty())
            parts << entry.Message;
        if (!entry.JournalPath.isEmpty())
            parts << QStringLiteral(
                         "Die Zeilen bleiben in %1 und werden beim nächsten Start erneut gespeichert.")
                         .arg(QDir::toNativeSeparators(entry.JournalPath));
    }
    return QStringLiteral(
               "Beim letzten Mal wurde ein Empfang nicht abgeschlossen (Absturz oder Stromausfall).\n"
               "Die bis dahin empfangenen Zeilen wurden gerettet:\n\n") +
           parts.join(QStringLiteral("\n\n"));
}
