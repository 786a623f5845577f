// Machine switch and definition, and the two settings dialogs of the main window that edit
// the machine's Options group: the transfer configuration and the renumbering settings.

#include "app/WendrixMain.h"

#include "app/MachineListInput.h"
#include "app/MessageBox.h"
#include "editing/CncSortierungDialog.h"
#include "editing/ProgramFiles.h"
#include "library/ApplicationError.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "selection/SimplePathDialog.h"
#include "transfer/DncProtocol.h"

#include <QComboBox>
#include <QInputDialog>

namespace {
const QString UserRoot = QStringLiteral("USER");
} // namespace

// The user chose a machine or typed into the list: the editor's program is dropped and
// profile, logbook, Startup value and port follow the machine named now.
void TMainApp::cbMaschineChange()
{
    const QString name = cbMaschine->currentText();
    if (name.trimmed().isEmpty())
        return; // an emptied field names no machine yet
    if (RefuseWhileTransferring(QStringLiteral("Maschinenwechsel"))) {
        MachineList->SetText(Profile.MachineName);
        return;
    }
    const QString problem = MachineNameProblem(name);
    if (!problem.isEmpty()) {
        SetStatusPanel(1, QStringLiteral("Ungültiger Maschinenname"));
        SetStatusPanel(2, problem);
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
    ReconfigurePort();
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
    if (RefuseWhileTransferring(QStringLiteral("Maschinenwechsel")))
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
    ReconfigurePort();
}

void TMainApp::ConnectSettingsDialogs()
{
    Protocol->SetFolderChooser([this](QString &folder) {
        const QString chosen = PathDialog->Choose(folder);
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

// "Entfernen" is disabled: no machine is ever removed.
void TMainApp::Entfernen1Click() {}

// "Einstellungen" / "Protokoll ..": values put under the machine-wide root by an
// administrator are loaded first, then the dialog shows them; ProtocolClosed goes on.
void TMainApp::ProtocollClick()
{
    // The dialog edits the profile itself; keep what was there for a cancel.
    ProfileBeforeProtocol = Profile;
    try {
        ReadOptionsGroup(Profile, QStringLiteral("ADMIN"), OptionsKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        Profile = ProfileBeforeProtocol;
        ShowApplicationError(error.message());
        return;
    }
    Protocol->open();
}

void TMainApp::ProtocolClosed(int result)
{
    if (result != QDialog::Accepted) {
        Profile = ProfileBeforeProtocol; // also undoes the machine-wide values read before
        return;
    }
    ComPort.UnregisterTrigger(StartCharTrigger);
    StartCharTrigger = 0;
    WriteOptionsGroup(Profile, UserRoot, OptionsKeyPath(Profile.MachineName));
    ComputeDerivedValues(Profile);
    try {
        StartCharTrigger = ComPort.RegisterTextTrigger(Profile.StartChar, true);
    } catch (const ComPortError &error) {
        // A closed port gets the new start character with its other triggers when it opens.
        ShowApplicationError(error.message());
    }
}

// "Einstellungen" / "Programm ..": the renumbering values; SortDialogClosed goes on.
void TMainApp::smProgrammClick()
{
    SortDialog->ShowProfileValues();
    SortDialog->open();
}

void TMainApp::SortDialogClosed(int result)
{
    if (result != QDialog::Accepted)
        return;
    SortDialog->TakeOverValues();
    WriteNumberingGroup(Profile, UserRoot, OptionsKeyPath(Profile.MachineName));
}
