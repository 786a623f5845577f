// Sending of the main window: the send command, the start countdown, the stop button, and
// the window's side of the send loop. The preparation and the paced transmission live in
// transfer/Transmission; this file connects them to the controls.

#include "app/WendrixMain.h"

#include "editing/ProgramFiles.h"
#include "editing/TextFileEditor.h"
#include "transfer/Transmission.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QToolButton>

namespace {
const QString TransmissionRunning = QStringLiteral("Übertragung läuft");
const QString ReceptionRunning = QStringLiteral("Empfang läuft");
} // namespace

void TMainApp::ConnectSendHandlers()
{
    Sender = new Transmission(Profile, ComPort, TransmitTrigger, this);
    Sender->setObjectName(QStringLiteral("Sender"));
    connect(Sender, &Transmission::SetStatusPanel, this, &TMainApp::SetStatusPanel);
    connect(Sender, &Transmission::SetProgress, ProgressBar, &QProgressBar::setValue);
    connect(Sender, &Transmission::SwitchStatusTimer, this, &TMainApp::SwitchStatusTimer);
    connect(Sender, &Transmission::LockSendControls, this, &TMainApp::LockSendControls);
    connect(Sender, &Transmission::EnableSendButton, sbSendFile, &QWidget::setEnabled);
    connect(Sender, &Transmission::ClearProgramName, edName, &QLineEdit::clear);
    // The end of a transmission shows the program name of the last reception.
    Sender->SetProgramNameSource([this] { return ReceptionStatus().ProgramName; });
    // The timer-trigger event serves the reception too; this connection takes the transmit
    // trigger only.
    connect(&ComPort, &TComPort::OnTriggerTimer, this, [this](TComPort::TriggerHandle handle) {
        if (handle == TransmitTrigger && TransmitTrigger != 0)
            Sender->TransmitTriggerFired();
    });
    // Esc anywhere in the main window, unless the focused control uses it itself.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("StopShortcut"));
    connect(escape, &QShortcut::activated, this, &TMainApp::EscapePressed);
}

// The send button, "Stanzen    F1" and the hot key F1: the program in the editor is saved,
// the editor closed, and the file of that name is sent from the machine's folders.
void TMainApp::sbSendFileClick()
{
    if (Closing != CloseStage::Open)
        return; // the program is ending: nothing new goes out
    const QString fileName = Editor->FileName();
    if (!Sender->CheckSendCommandFile(fileName)) {
        SetSendGlyph(0);
        return;
    }
    // A program whose edits cannot be written stays in the editor and is not sent: the
    // machine would get the old text, and the closing would drop the edits.
    if (!CurrentFile().isEmpty() && !SaveFile(CurrentFile()))
        return;
    CloseProgram();
    Sender->StartSendCommand(fileName);
    SetSendGlyph(0);
}

// While a transmission runs, the menu and F1 only say so: a held F1 repeats, and each
// repeat would start the send anew.
bool TMainApp::RefuseSendWhileSending()
{
    if (!Sender->IsActive())
        return false;
    SetStatusPanel(1, TransmissionRunning);
    return true;
}

void TMainApp::smSendenClick()
{
    if (RefuseSendWhileSending())
        return;
    SetSendGlyph(0);
    sbSendFileClick();
}

// A transmission is stopped at once, without the end of the program. With none running,
// the status bar and the editor are emptied (unsaved edits are asked about first; a cancel
// leaves everything as it was). A reception goes on either way.
void TMainApp::sbStopClick()
{
    if (Sender->Stop())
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
    Sender->Stop();
}

// Every second while on: the seconds left of the start countdown.
void TMainApp::TimerTimer()
{
    Sender->TimerTimer();
}

// Switching on a running timer keeps its pace.
void TMainApp::SwitchStatusTimer(bool on)
{
    if (on && !Timer.isActive())
        Timer.start();
    else if (!on)
        Timer.stop();
}

// With the send controls go the ways to change machine or port ("Definieren",
// "Schnittstelle .."): a transmission must not lose its port. A reception keeps them locked
// until it ends.
void TMainApp::LockSendControls(bool enabled)
{
    sbSendFile->setEnabled(enabled);
    const bool portFree = enabled && !ReceptionStatus().Receiving;
    cbMaschine->setEnabled(portFree);
    smNewMaschine->setEnabled(portFree);
    DlgComSetup->setEnabled(portFree);
}

bool TMainApp::TransferRunning() const
{
    return Sender->IsActive() || ReceptionStatus().Receiving;
}

bool TMainApp::RefuseWhileTransferring(const QString &what)
{
    if (!TransferRunning())
        return false;
    const QString running = Sender->IsActive() ? TransmissionRunning : ReceptionRunning;
    SetStatusPanel(2, QStringLiteral("%1: %2 erst danach möglich").arg(running, what));
    return true;
}

void TMainApp::StopTransmissionAtClose()
{
    Sender->HaltForClose();
}

void TMainApp::StopTransmissionForReception()
{
    Sender->State().Transmitting = false;
}

void TMainApp::RestartPacingForReception(int ticks)
{
    Sender->StartPacingCountdown(ticks);
    SwitchStatusTimer(true);
}

void TMainApp::AnswerRequest(const QString &fileName)
{
    Sender->PrepareSend(fileName);
}
