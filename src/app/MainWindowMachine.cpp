// Machine switch and definition, and the two settings dialogs of the main window that edit
// the machine's Options group: the transfer configuration and the renumbering settings.

#include "app/MainWindow.h"

#include "app/LogbookWindow.h"
#include "app/MachineListInput.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "library/ApplicationError.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "selection/gui/FolderChooser.h"
#include "transfer/MachineFleet.h"
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include <QComboBox>
#include <QInputDialog>

// The user chose a machine or typed into the list: the editor's program is dropped and
// profile, logbook, Startup value and port follow the machine named now.
void MainWindow::switchMachine()
{
    const QString name = m_machineCombo->currentText();
    if (name.trimmed().isEmpty())
        return; // an emptied field names no machine yet
    switch (m_workshop->checkSwitchTo(name)) {
    case Workshop::Switch::Busy:
        m_machineList->setText(profile().MachineName);
        return;
    case Workshop::Switch::Refused:
        return; // the status bar says why; the name typed stays to be corrected
    case Workshop::Switch::Allowed:
        break;
    }
    if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled) {
        m_machineList->setText(profile().MachineName); // the machine stays
        return;
    }
    closeProgram();
    m_workshop->switchTo(name);
    // The machine as it is stored, once the name typed in another case has found it.
    if (m_machineCombo->currentText() != profile().MachineName)
        m_machineList->setText(profile().MachineName);
}

void MainWindow::onShownMachineChanged(const QString &machine)
{
    m_machineList->setText(machine);
    if (m_logbookWindow && m_logbookWindow->isVisible())
        m_logbookWindow->showLogbook(profile().MachineName, profile().LogbookFile);
}

// The machine box lost the focus or took Enter: a name typed but refused gives way to the
// machine in use, so that the box never shows a machine whose settings are not the ones used.
void MainWindow::showMachineInUse()
{
    if (m_machineCombo->currentText() != profile().MachineName)
        m_machineList->setText(profile().MachineName);
}

// "Maschine" / "Definieren": asks for the name; the answer arrives in defineMachine.
void MainWindow::askForNewMachine()
{
    auto *box = new QInputDialog(this);
    box->setObjectName(QStringLiteral("machineNameBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Maschine"));
    box->setLabelText(QStringLiteral("Namen eintragen"));
    box->setTextValue(QString());
    connect(box, &QInputDialog::textValueSelected, this, &MainWindow::defineMachine);
    box->open();
}

// A machine not yet stored gets the defaults and its folders; a stored one (in any case of
// its name) keeps its settings. Either way it becomes the current machine. The program in
// the editor stays.
void MainWindow::defineMachine(const QString &name)
{
    m_workshop->define(name);
}

void MainWindow::connectSettingsDialogs()
{
    m_transferSettingsDialog->setFolderPicker([this](QString &folder) {
        // An empty field opens the picker at the machine's own folder (as the dialog shows it).
        const QString chosen = m_folderChooser->choose(
            folder.trimmed().isEmpty() ? m_transferSettingsDialog->profile().LogPath : folder);
        if (chosen.isEmpty())
            return false;
        folder = chosen;
        return true;
    });
    connect(m_transferSettingsDialog, &QDialog::finished, this, &MainWindow::onTransferSettingsClosed);
    connect(m_renumberSettingsDialog, &QDialog::finished, this, &MainWindow::onRenumberSettingsClosed);
}

// Settings that did not reach the store are in use all the same; the operator learns that
// they will be gone at the next start.
void MainWindow::reportUnsavedSettings(const QString &error)
{
    if (!error.isEmpty())
        MessageBox::error(this, error);
}

// "Maschine" / "Entfernen": after a question, the current machine's settings keys go; its
// folders, programs and logbook stay. The next machine of the list becomes the current one;
// the last machine stays.
void MainWindow::removeMachine()
{
    if (!m_machineCombo->isEnabled())
        return; // the machine is busy sending or receiving
    switch (m_workshop->checkRemoval()) {
    case Workshop::Removal::Busy:
        return;
    case Workshop::Removal::LastMachine:
        MessageBox::information(this, QStringLiteral("Die letzte Maschine kann nicht entfernt werden."));
        return;
    case Workshop::Removal::Allowed:
        break;
    }
    const QString name = profile().MachineName;
    if (MessageBox::question(
            this,
            QStringLiteral("Maschine %1 entfernen? Programme und Logbuch bleiben erhalten.").arg(name)) !=
        QMessageBox::Yes)
        return;
    if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled)
        return; // the program in the editor has edits the user wants to keep looking at
    closeProgram();
    m_workshop->removeShownMachine();
}

void MainWindow::showLogbook()
{
    if (!m_logbookWindow)
        m_logbookWindow = new LogbookWindow(this);
    m_logbookWindow->showLogbook(profile().MachineName, profile().LogbookFile);
    m_logbookWindow->show();
    m_logbookWindow->raise();
    m_logbookWindow->activateWindow();
}

// The last machine cannot be removed: the item is offered only while there are two.
void MainWindow::updateMachineMenu()
{
    m_removeMachineAction->setEnabled(m_machineCombo->isEnabled() && m_workshop->canRemoveMachine());
}

// "Einstellungen" / "Protokoll ..": values put under the machine-wide root by an
// administrator are loaded first, then the dialog shows them; onTransferSettingsClosed goes on.
void MainWindow::editTransferSettings()
{
    // The dialog edits a copy, which the profile takes over only at OK.
    try {
        m_transferSettingsDialog->setProfile(m_workshop->transferSettingsToEdit());
    } catch (const SettingsError &error) {
        reportError(QString(), error.message());
        return;
    }
    m_transferSettingsDialog->open();
}

void MainWindow::onTransferSettingsClosed(int result)
{
    if (result != QDialog::Accepted)
        return; // the profile was never touched, the machine-wide values read before included
    m_workshop->applyTransferSettings(m_transferSettingsDialog->profile());
}

// "Einstellungen" / "Programm ..": the renumbering values; onRenumberSettingsClosed goes on.
void MainWindow::editRenumberSettings()
{
    m_renumberSettingsDialog->setProfile(profile());
    m_renumberSettingsDialog->open();
}

void MainWindow::onRenumberSettingsClosed(int result)
{
    if (result != QDialog::Accepted)
        return;
    m_workshop->applyNumberingSettings(m_renumberSettingsDialog->profile());
}
