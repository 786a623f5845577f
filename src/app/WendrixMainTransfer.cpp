// The window's side of the transfer session: what the session reports goes to the status
// bar, the progress bar, the port indicator and the send controls; the send and stop
// commands and the interface dialog go to the session.

#include "app/WendrixMain.h"

#include "app/PortIndicator.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ApplicationError.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/SerialSettingsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

void TMainApp::ConnectSession()
{
    connect(Session, &TransferSession::statusChanged, this, &TMainApp::SetStatusPanel);
    connect(Session, &TransferSession::progressChanged, ProgressBar, &QProgressBar::setValue);
    connect(Session, &TransferSession::sendEnabledChanged, sbSendFile, &QWidget::setEnabled);
    connect(Session, &TransferSession::machineChoiceEnabledChanged, this, &TMainApp::EnableMachineChoice);
    connect(Session, &TransferSession::programNameCleared, edName, &QLineEdit::clear);
    connect(Session, &TransferSession::lineStateChanged, this, &TMainApp::ShowLineState);
    connect(Session, &TransferSession::portChecked, this, [this] { SetSendGlyph(0); });
    connect(Session, &TransferSession::portClosed, this, [this] { SetSendGlyph(0); });
    connect(Session, &TransferSession::errorOccurred, this,
            [](const QString &message) { ShowApplicationError(message); });
    // Esc anywhere in the main window, unless the focused control uses it itself.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("StopShortcut"));
    connect(escape, &QShortcut::activated, this, &TMainApp::EscapePressed);
}

// While a transfer needs the port as it is, neither the machine nor its line may change.
void TMainApp::EnableMachineChoice(bool enabled)
{
    cbMaschine->setEnabled(enabled);
    smNewMaschine->setEnabled(enabled);
    DlgComSetup->setEnabled(enabled);
}

void TMainApp::ShowLineState(LineState state, const QString &message)
{
    const TComPort &port = Session->port();
    LineIndicator->showLine(port.ComNumber(), port.DeviceName(), state, message);
}

// The send button, "Stanzen    F1" and the hot key F1: the program in the editor is saved,
// the editor closed, and the file of that name is sent from the machine's folders.
void TMainApp::sbSendFileClick()
{
    if (Closing != CloseStage::Open)
        return; // the program is ending: nothing new goes out
    const QString fileName = Editor->FileName();
    if (!Session->checkSendFile(fileName)) {
        SetSendGlyph(0);
        return;
    }
    // A program whose edits cannot be written stays in the editor and is not sent: the
    // machine would get the old text, and the closing would drop the edits.
    if (!CurrentFile().isEmpty() && !SaveFile(CurrentFile()))
        return;
    CloseProgram();
    Session->send(fileName);
    SetSendGlyph(0);
}

void TMainApp::smSendenClick()
{
    if (Session->refuseSendWhileSending())
        return;
    SetSendGlyph(0);
    sbSendFileClick();
}

// A transmission is stopped at once, without the end of the program. With none running,
// the status bar and the editor are emptied (unsaved edits are asked about first; a cancel
// leaves everything as it was). A reception goes on either way.
void TMainApp::sbStopClick()
{
    if (Session->stop())
        return;
    if (Files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled)
        return;
    for (int panel = 0; panel < 3; ++panel)
        SetStatusPanel(panel, QString());
    CloseProgram();
}

// Esc would otherwise drop the program in the editor unsaved; it stops a send only.
void TMainApp::EscapePressed()
{
    Session->stop();
}

// Refused while a transmission or reception runs: closing the port would cut it off.
void TMainApp::DlgComSetupClick()
{
    SetSendGlyph(0);
    const QString what = QStringLiteral("Schnittstelle einstellen");
    if (Session->refuseWhileTransferring(what))
        return;
    // The dialog starts from the stored values and edits a copy; the profile takes it over at OK.
    MachineProfile candidate = Profile;
    try {
        ReadComPortGroup(candidate, SettingsRoot::User, ComPortKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        ShowApplicationError(error.message());
    }
    ComDialog->setProfile(candidate);
    if (ComDialog->exec() != QDialog::Accepted)
        return;
    // A transfer began while the dialog was open (a machine's request, F1): the dialog's
    // values are dropped, the line stays as it is.
    if (Session->refuseWhileTransferring(what))
        return;
    Profile = ComDialog->profile();
    WriteComPortGroup(Profile, SettingsRoot::User, ComPortKeyPath(Profile.MachineName));
    Session->applyNewLineSettings();
}

// Receptions that a crash or a power cut interrupted are stored at start; one message tells
// where, once the window is up.
void TMainApp::RescueInterruptedReceptions()
{
    const QList<RescuedReception> rescued = Session->rescueInterruptedReceptions();
    if (rescued.isEmpty())
        return;
    const QString message = RescuedReceptionsMessage(rescued);
    QTimer::singleShot(0, this, [this, message] { MessageBox::information(this, message); });
}

void TMainApp::SaveReceptionJournal()
{
    Session->flushJournal();
}
