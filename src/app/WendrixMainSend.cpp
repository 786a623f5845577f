// Sending of the main window: the send command, the start countdown, the stop button, and
// the window's side of the send loop. The preparation and the paced transmission live in
// transfer/Transmission; this file connects them to the controls.

#include "app/WendrixMain.h"

#include "editing/ProgramFiles.h"
#include "editing/TextFileEditor.h"
#include "transfer/Transmission.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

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
}

// The send button, "Stanzen    F1" and the hot key F1: the program in the editor is saved,
// the editor closed, and the file of that name is sent from the machine's folders.
void TMainApp::sbSendFileClick()
{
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

void TMainApp::smSendenClick()
{
    SetSendGlyph(0);
    sbSendFileClick();
}

// Empties the status bar and the editor; a transmission or reception goes on. Unsaved edits
// are asked about first; a cancel leaves everything as it was.
void TMainApp::sbStopClick()
{
    if (Files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled)
        return;
    for (int panel = 0; panel < 3; ++panel)
        SetStatusPanel(panel, QString());
    CloseProgram();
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

void TMainApp::LockSendControls(bool enabled)
{
    sbSendFile->setEnabled(enabled);
    cbMaschine->setEnabled(enabled);
}

void TMainApp::StopTransmissionAtClose()
{
    Sender->EndAfterCurrentLine();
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
