#include "transfer/ReceptionRescue.h"

#include "library/Cp1252.h"
#include "library/Logbook.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "library/SystemErrorText.h"
#include "platform/SettingsKey.h"
#include "transfer/ReceivedName.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/Reception.h"
#include "transfer/ReceptionJournal.h"

#include <QDir>
#include <QFile>

namespace {

// The copy of `content` that an earlier start stored under `name` ("name (unvollständig)",
// "... 2)", ...) in one of `folders`; empty when there is none. A journal that could not be
// removed is found again at every start: it is stored once.
QString EarlierRescue(const QStringList &folders, const QString &name, const QByteArray &content)
{
    for (const QString &folder : folders) {
        for (int n = 1; n < 100; ++n) {
            const QString path = QDir(folder).filePath(incompleteProgramName(name, n));
            QFile file(path);
            if (!file.exists())
                break;
            if (file.size() == content.size() && file.open(QIODevice::ReadOnly) && file.readAll() == content)
                return path;
        }
    }
    return QString();
}

} // namespace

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
        QStringList folders = receptionRescueFolders(profile.LogPath);
        if (!profile.SourcePath.isEmpty())
            folders.prepend(profile.SourcePath);
        if (!EarlierRescue(folders, name, leftover.Content).isEmpty())
            continue; // stored at an earlier start; its journal could not be removed then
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
            QFile journal(leftover.Path);
            if (!journal.remove()) {
                // Said once: at the next start the copy stored now is found, and nothing is
                // stored twice.
                const QString text =
                    QStringLiteral("Das Empfangsjournal %1 lässt sich nicht entfernen (%2); es "
                                   "wird nicht noch einmal gespeichert. Die Datei von Hand löschen.")
                        .arg(QDir::toNativeSeparators(leftover.Path),
                             germanSystemText(journal.errorString()));
                appendToLogbook(profile.LogbookFile, logbookLine(QStringLiteral(" [R] ") + text));
                entry.Message += (entry.Message.isEmpty() ? QString() : QStringLiteral("\n")) + text;
            }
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
