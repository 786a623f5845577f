// Machine switch and definition, and the two settings dialogs of the main window that edit
// the machine's Options group: the transfer configuration and the renumbering settings.

#include "app/WendrixMain.h"

#include "app/LogbookWindow.h"
#include "app/MachineListInput.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "library/ApplicationError.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "selection/gui/FolderChooser.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include <QComboBox>
#include <QInputDialog>

// The user chose a machine or typed into the list: the editor's program is dropped and
// profile, logbook, Startup value and port follow the machine named now.
void TMainApp::cbMaschineChange()
{
    const QString name = cbMaschine->currentText();
    if (name.trimmed().isEmpty())
        return; // an emptied field names no machine yet
    if (Session->refuseWhileTransferring(QStringLiteral("Maschinenwechsel"))) {
        MachineList->SetText(Profile.MachineName);
        return;
    }
    const QString problem = MachineNameProblem(name);
    if (!problem.isEmpty()) {
        SetStatusPanel(1, QStringLiteral("Ungültiger Maschinenname"));
        SetStatusPanel(2, problem);
        return;
    }
    // Only a machine of the list is switched to; a typo would otherwise become a machine of
    // its own (and the start machine) without ever being defined.
    if (!MachineList->Machines().contains(name, Qt::CaseInsensitive)) {
        SetStatusPanel(2, QStringLiteral("Maschine %1 nicht vorhanden – mit Maschine/Definieren anlegen")
                              .arg(name.trimmed()));
        return;
    }
    if (Files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled) {
        MachineList->SetText(Profile.MachineName); // the machine stays
        return;
    }
    CloseProgram();
    try {
        SwitchMachineProfile(Profile, name);
    } catch (const SettingsError &error) {
        // The port keeps its settings and stays as it was.
        ReportUnreadableOptions(error);
        return;
    }
    Session->reloadPortSettings();
    FollowMachineLogbook();
}

// "Maschine" / "Definieren": asks for the name; the answer arrives in DefineMachine.
void TMainApp::smNewMaschineClick()
{
    auto *box = new QInputDialog(this);
    box->setObjectName(QStringLiteral("MachineNameBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Maschine"));
    box->setLabelText(QStringLiteral("Namen eintragen"));
    box->setTextValue(QString());
    connect(box, &QInputDialog::textValueSelected, this, &TMainApp::DefineMachine);
    box->open();
}

// A machine not yet stored gets the defaults and its folders; a stored one (in any case of
// its name) keeps its settings. Either way it becomes the current machine. The program in
// the editor stays.
void TMainApp::DefineMachine(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    // The box is not modal: a transfer may have begun while it was open.
    if (Session->refuseWhileTransferring(QStringLiteral("Maschinenwechsel")))
        return;
    const QString problem = MachineNameProblem(name);
    if (!problem.isEmpty()) {
        MessageBox::error(this, problem);
        return;
    }
    MachineList->AddMachine(name);
    MachineList->SetText(name);
    try {
        DefineMachineProfile(Profile, name);
    } catch (const SettingsError &error) {
        ReportUnreadableOptions(error);
        return;
    }
    Session->reloadPortSettings();
    FollowMachineLogbook();
}

void TMainApp::ConnectSettingsDialogs()
{
    Protocol->setFolderPicker([this](QString &folder) {
        // An empty field opens the picker at the machine's own folder (as the dialog shows it).
        const QString chosen =
            PathDialog->choose(folder.trimmed().isEmpty() ? Protocol->profile().LogPath : folder);
        if (chosen.isEmpty())
            return false;
        folder = chosen;
        return true;
    });
    connect(Protocol, &QDialog::finished, this, &TMainApp::ProtocolClosed);
    connect(SortDialog, &QDialog::finished, this, &TMainApp::SortDialogClosed);
}

// A machine's Options group that could not be read whole: the values before the failing one
// are the new machine's, the rest the previous one's, and the port stays as it was.
void TMainApp::ReportUnreadableOptions(const SettingsError &error)
{
    SetStatusPanel(1, QStringLiteral("Profil unvollständig"));
    SetStatusPanel(2, QStringLiteral("Einstellungen von %1 nicht lesbar").arg(Profile.MachineName));
    ShowApplicationError(error.message());
}

// "Maschine" / "Entfernen": after a question, the current machine's settings keys go; its
// folders, programs and logbook stay. The next machine of the list becomes the current one;
// the last machine stays.
void TMainApp::Entfernen1Click()
{
    if (!cbMaschine->isEnabled())
        return; // the machine is busy sending or receiving
    const QStringList machines = MachineList->Machines();
    const QString name = Profile.MachineName;
    if (machines.size() < 2) {
        MessageBox::information(this, QStringLiteral("Die letzte Maschine kann nicht entfernt werden."));
        return;
    }
    if (MessageBox::question(
            this,
            QStringLiteral("Maschine %1 entfernen? Programme und Logbuch bleiben erhalten.").arg(name)) !=
        QMessageBox::Yes)
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < machines.size() && at < 0; ++i)
        if (machines.at(i).compare(name, Qt::CaseInsensitive) == 0)
            at = i;
    QStringList rest = machines;
    if (at >= 0)
        rest.removeAt(at);
    const QString next = rest.at(at >= 0 && at < rest.size() ? at : rest.size() - 1);
    if (Files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled)
        return; // the program in the editor has edits the user wants to keep looking at
    RemoveMachineKey(SettingsRoot::User, name);
    MachineList->SetMachines(ReadMachineList(SettingsRoot::User));
    MachineList->SetText(next);
    CloseProgram();
    try {
        SwitchMachineProfile(Profile, next);
    } catch (const SettingsError &error) {
        ReportUnreadableOptions(error);
        return;
    }
    Session->reloadPortSettings();
    FollowMachineLogbook();
    SetStatusPanel(2, QStringLiteral("Maschine %1 entfernt").arg(name));
}

void TMainApp::smLogbuchClick()
{
    if (!LogWindow)
        LogWindow = new LogbookWindow(this);
    LogWindow->showLogbook(Profile.MachineName, Profile.LogbookFile);
    LogWindow->show();
    LogWindow->raise();
    LogWindow->activateWindow();
}

void TMainApp::FollowMachineLogbook()
{
    if (LogWindow && LogWindow->isVisible())
        LogWindow->showLogbook(Profile.MachineName, Profile.LogbookFile);
}

// The last machine cannot be removed: the item is offered only while there are two.
void TMainApp::mmMaschineClick()
{
    Entfernen1->setEnabled(cbMaschine->isEnabled() && MachineList->Machines().size() > 1);
}

// "Einstellungen" / "Protokoll ..": values put under the machine-wide root by an
// administrator are loaded first, then the dialog shows them; ProtocolClosed goes on.
void TMainApp::ProtocollClick()
{
    // The dialog edits a copy, which the profile takes over only at OK.
    MachineProfile candidate = Profile;
    try {
        ReadOptionsGroup(candidate, SettingsRoot::Machine, OptionsKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        ShowApplicationError(error.message());
        return;
    }
    Protocol->setProfile(candidate);
    Protocol->open();
}

void TMainApp::ProtocolClosed(int result)
{
    if (result != QDialog::Accepted)
        return; // the profile was never touched, the machine-wide values read before included
    Profile = Protocol->profile();
    WriteOptionsGroup(Profile, SettingsRoot::User, OptionsKeyPath(Profile.MachineName));
    ComputeDerivedValues(Profile);
    Session->startCharChanged();
}

// "Einstellungen" / "Programm ..": the renumbering values; SortDialogClosed goes on.
void TMainApp::smProgrammClick()
{
    SortDialog->setProfile(Profile);
    SortDialog->open();
}

void TMainApp::SortDialogClosed(int result)
{
    if (result != QDialog::Accepted)
        return;
    Profile = SortDialog->profile();
    WriteNumberingGroup(Profile, SettingsRoot::User, OptionsKeyPath(Profile.MachineName));
}
