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
    // A machine of the window's own session keeps its port while it transfers; an always-on
    // machine goes on without the window.
    if (m_session == m_ownSession && m_session->refuseWhileTransferring(QStringLiteral("Maschinenwechsel"))) {
        m_machineList->setText(m_profile.MachineName);
        return;
    }
    const QString problem = machineNameProblem(name);
    if (!problem.isEmpty()) {
        showStatus(StatusPanel::Activity, QStringLiteral("Ungültiger Maschinenname"));
        showStatus(StatusPanel::Detail, problem);
        return;
    }
    // Only a machine of the list is switched to; a typo would otherwise become a machine of
    // its own (and the start machine) without ever being defined.
    if (!containsMachineName(m_machineList->machines(), name)) {
        showStatus(StatusPanel::Detail,
                   QStringLiteral("Maschine %1 nicht vorhanden – mit Maschine/Definieren anlegen")
                       .arg(name.trimmed()));
        return;
    }
    if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled) {
        m_machineList->setText(m_profile.MachineName); // the machine stays
        return;
    }
    closeProgram();
    showMachine(name, false);
    // The machine as it is stored, once the name typed in another case has found it.
    if (m_machineCombo->currentText() != m_profile.MachineName)
        m_machineList->setText(m_profile.MachineName);
}

void MainWindow::showMachine(const QString &name, bool define)
{
    QString writeError;
    m_comPortUnsaved = false;
    try {
        if (define)
            defineMachineProfile(m_profile, name, &writeError);
        else
            switchMachineProfile(m_profile, name, &writeError);
    } catch (const SettingsError &error) {
        // The port keeps its settings and stays as it was.
        reportUnreadableOptions(error);
        return;
    }
    reportUnsavedSettings(writeError);
    if (TransferSession *served = m_fleet->session(m_profile.MachineName)) {
        // An always-on machine: its session runs already, with its profile.
        m_profile = *m_fleet->profile(m_profile.MachineName);
        if (m_session == m_ownSession)
            m_ownSession->closePort(); // the machine left is not always on: its port closes
        attachSession(served);
    } else {
        attachSession(m_ownSession);
        m_ownSession->reloadPortSettings();
        refuseTakenPort();
    }
    followMachineLogbook();
}

void MainWindow::startShownMachine()
{
    if (TransferSession *served = m_fleet->session(m_profile.MachineName)) {
        m_profile = *m_fleet->profile(m_profile.MachineName);
        attachSession(served);
        return;
    }
    m_ownSession->start();
    refuseTakenPort();
}

void MainWindow::refuseTakenPort()
{
    const QString holder = m_fleet->machineOnPort(m_profile.ComPort, m_profile.MachineName);
    if (holder.isEmpty())
        return;
    const QString message = MachineFleet::portTakenMessage(m_profile.ComPort, holder);
    m_ownSession->holdClosed(message);
    showStatus(StatusPanel::Activity, QStringLiteral("Schnittstelle belegt"));
    showStatus(StatusPanel::Detail, message);
}

// The machine box lost the focus or took Enter: a name typed but refused gives way to the
// machine in use, so that the box never shows a machine whose settings are not the ones used.
void MainWindow::showMachineInUse()
{
    if (m_machineCombo->currentText() != m_profile.MachineName)
        m_machineList->setText(m_profile.MachineName);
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
    if (name.trimmed().isEmpty())
        return;
    // The box is not modal: a transfer may have begun while it was open.
    if (m_session == m_ownSession && m_session->refuseWhileTransferring(QStringLiteral("Maschinenwechsel")))
        return;
    const QString problem = machineNameProblem(name);
    if (!problem.isEmpty()) {
        MessageBox::error(this, problem);
        return;
    }
    showMachine(name, true);
    // A name defined again, in any case, is the machine stored: it is listed once.
    m_machineList->addMachine(m_profile.MachineName);
    m_machineList->setText(m_profile.MachineName);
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

// A machine's Options group that could not be read whole: the values before the failing one
// are the new machine's, the rest the previous one's, and the port stays as it was.
void MainWindow::reportUnreadableOptions(const SettingsError &error)
{
    showStatus(StatusPanel::Activity, QStringLiteral("Profil unvollständig"));
    showStatus(StatusPanel::Detail,
               QStringLiteral("Einstellungen von %1 nicht lesbar").arg(m_profile.MachineName));
    showApplicationError(error.message());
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
    if (!m_machineCombo->isEnabled() || m_session->refuseWhileTransferring(QStringLiteral("Entfernen")))
        return; // the machine is busy sending or receiving
    const QStringList machines = m_machineList->machines();
    const QString name = m_profile.MachineName;
    // Counted in the store, where each machine is one key whatever the list shows.
    if (readMachineList(SettingsRoot::User).size() < 2) {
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
        if (sameMachineName(machines.at(i), name))
            at = i;
    QStringList rest = machines;
    if (at >= 0)
        rest.removeAt(at);
    const QString next = rest.at(at >= 0 && at < rest.size() ? at : rest.size() - 1);
    if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled)
        return; // the program in the editor has edits the user wants to keep looking at
    QString writeError;
    if (!removeMachineKey(SettingsRoot::User, name, &writeError)) {
        reportUnsavedSettings(writeError);
        return; // the machine stays, as the store still holds it
    }
    m_machineList->setMachines(readMachineList(SettingsRoot::User));
    m_machineList->setText(next);
    closeProgram();
    if (m_fleet->serves(name)) {
        attachSession(m_ownSession);
        m_fleet->release(name, QStringLiteral("Maschine entfernt"));
    }
    showMachine(next, false);
    showStatus(StatusPanel::Detail, QStringLiteral("Maschine %1 entfernt").arg(name));
}

void MainWindow::showLogbook()
{
    if (!m_logbookWindow)
        m_logbookWindow = new LogbookWindow(this);
    m_logbookWindow->showLogbook(m_profile.MachineName, m_profile.LogbookFile);
    m_logbookWindow->show();
    m_logbookWindow->raise();
    m_logbookWindow->activateWindow();
}

void MainWindow::followMachineLogbook()
{
    if (m_logbookWindow && m_logbookWindow->isVisible())
        m_logbookWindow->showLogbook(m_profile.MachineName, m_profile.LogbookFile);
}

// The last machine cannot be removed: the item is offered only while there are two.
void MainWindow::updateMachineMenu()
{
    m_removeMachineAction->setEnabled(m_machineCombo->isEnabled() &&
                                      readMachineList(SettingsRoot::User).size() > 1);
}

// "Einstellungen" / "Protokoll ..": values put under the machine-wide root by an
// administrator are loaded first, then the dialog shows them; onTransferSettingsClosed goes on.
void MainWindow::editTransferSettings()
{
    // The dialog edits a copy, which the profile takes over only at OK.
    MachineProfile candidate = m_profile;
    try {
        readOptionsGroup(candidate, SettingsRoot::Machine, optionsKeyPath(m_profile.MachineName));
    } catch (const SettingsError &error) {
        showApplicationError(error.message());
        return;
    }
    m_transferSettingsDialog->setProfile(candidate);
    m_transferSettingsDialog->open();
}

void MainWindow::onTransferSettingsClosed(int result)
{
    if (result != QDialog::Accepted)
        return; // the profile was never touched, the machine-wide values read before included
    m_profile = m_transferSettingsDialog->profile();
    QString writeError;
    writeOptionsGroup(m_profile, SettingsRoot::User, optionsKeyPath(m_profile.MachineName), &writeError);
    reportUnsavedSettings(writeError);
    computeDerivedValues(m_profile);
    storeShownProfile();
    m_session->startCharChanged();
}

// "Einstellungen" / "Programm ..": the renumbering values; onRenumberSettingsClosed goes on.
void MainWindow::editRenumberSettings()
{
    m_renumberSettingsDialog->setProfile(m_profile);
    m_renumberSettingsDialog->open();
}

void MainWindow::onRenumberSettingsClosed(int result)
{
    if (result != QDialog::Accepted)
        return;
    m_profile = m_renumberSettingsDialog->profile();
    QString writeError;
    writeNumberingGroup(m_profile, SettingsRoot::User, optionsKeyPath(m_profile.MachineName), &writeError);
    reportUnsavedSettings(writeError);
    storeShownProfile();
}
