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

QList<RescuedReception> RescueLeftoverReceptions(const QString &journalFolder)
{
    QList<RescuedReception> rescued;
    for (const ReceptionJournal::Leftover &leftover : ReceptionJournal::Leftovers(journalFolder)) {
        MachineProfile profile;
        profile.MachineName = leftover.Machine;
        try {
            ReadOptionsGroup(profile, SettingsRoot::User, OptionsKeyPath(leftover.Machine));
        } catch (const SettingsError &) {
            // The values read so far are used; a program with no folder goes to a rescue folder.
        }
        ComputeDerivedValues(profile);

        QStringList lines = Cp1252::Decode(leftover.Content).split(QStringLiteral("\r\n"));
        lines.removeLast(); // the text ends with a line end
        const ReceivedNames names = FindReceivedNames(profile, lines.mid(1));
        if (lines.size() < 2 || names.IsRequest) {
            QFile::remove(leftover.Path);
            continue;
        }

        const QString name = BuildReceivedName(names.NcName, names.ProgramName, profile.SaveName,
                                               profile.FileTime, leftover.LastWritten);
        const ReceivedProgramStoreResult result = StoreIncompleteProgram(
            profile.SourcePath, name, {leftover.Content}, ReceptionRescueFolders(profile.LogPath));
        RescuedReception entry;
        entry.Machine = leftover.Machine;
        entry.StoredPath = result.Stored ? result.Path : result.RescuedPath;
        if (!result.Stored)
            entry.Message = ReceivedProgramStoreMessage(result);
        if (entry.StoredPath.isEmpty()) {
            entry.JournalPath = leftover.Path; // tried again at the next start
        } else {
            AppendToLogbook(profile.LogbookFile,
                            LogbookLine(QStringLiteral(" [R] Empfang nach Absturz gerettet: ") +
                                        QDir::toNativeSeparators(entry.StoredPath)));
            QFile::remove(leftover.Path);
        }
        rescued << entry;
    }
    return rescued;
}

QString RescuedReceptionsMessage(const QList<RescuedReception> &rescued)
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
