// Reception and program requests of the main window: the serial events go to the receive
// path (transfer/Reception), which asks back through ReceptionWindowHost for the countdown,
// the status bar, the send controls and the answer to a request.

#include "app/WendrixMain.h"

#include "app/MessageBox.h"
#include "library/ApplicationError.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/ReceptionRescue.h"

#include <QAction>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

// What the receive path asks of the window, done with the window's port, send state and
// controls.
class ReceptionWindowHost : public ReceptionHost
{
public:
    explicit ReceptionWindowHost(TMainApp &window) : Window(window) {}

    void SetStatusPanel(int panel, const QString &text) override { Window.SetStatusPanel(panel, text); }

    void ArmReceiveTrigger(int ticks) override
    {
        // Only a port event arms the countdown, so the port is open; should it have closed
        // meanwhile, the countdown is gone with it and the line is still kept.
        try {
            Window.ComPort.ArmTimerTrigger(Window.ReceiveTrigger, ticks, true);
        } catch (const ComPortError &) {
        }
    }

    // A reception stops a transmission in progress at its next line.
    void StopTransmission() override { Window.StopTransmissionForReception(); }

    // The send loop waits on the pacing countdown; the status display timer shows it.
    void RestartPacingCountdown(int ticks) override { Window.RestartPacingForReception(ticks); }

    void SetSendButtonEnabled(bool enabled) override { Window.sbSendFile->setEnabled(enabled); }

    void LockSendControls(bool enabled) override { Window.LockSendControls(enabled); }

    // The answer to a program request: the named file is sent.
    void PrepareSend(const QString &fileName) override { Window.AnswerRequest(fileName); }

    void LockMachineChoice(bool locked) override { Window.LockMachineChoice(locked); }

private:
    TMainApp &Window;
};

void TMainApp::ConnectReceiveHandlers()
{
    ReceiveHost = std::make_unique<ReceptionWindowHost>(*this);
    Receiver = std::make_unique<Reception>(Profile, *ReceiveHost);
    Journal = std::make_unique<ReceptionJournal>();
    Journal->SetFolder(ReceptionJournal::DefaultFolder());
    Receiver->SetJournal(Journal.get());
    ComPort.SetInputHandlers([this](int count) { ComPortTriggerAvail(count); },
                             [this](TComPort::TriggerHandle handle) { ComPortTriggerData(handle); });
    // The timer-trigger event serves the send loop too; this connection takes the receive
    // countdown only.
    connect(&ComPort, &TComPort::OnTriggerTimer, this, [this](TComPort::TriggerHandle handle) {
        if (handle == ReceiveTrigger && ReceiveTrigger != 0)
            ReceiveTriggerTimer();
    });
}

const ReceptionState &TMainApp::ReceptionStatus() const
{
    return Receiver->State();
}

// `count` received characters wait: they go to the line being assembled.
void TMainApp::ComPortTriggerAvail(int count)
{
    Receiver->Available(ComPort.ReadText(count));
}

// A data trigger has matched; its character is the next one to read.
void TMainApp::ComPortTriggerData(TComPort::TriggerHandle handle)
{
    const QChar character = ComPort.ReadChar();
    if (handle == StartCharTrigger)
        Receiver->StartCharArrived(character);
    else if (handle == CrTrigger)
        Receiver->CrArrived();
    else if (handle == LfTrigger)
        Receiver->LfArrived();
    else if (handle == NulTrigger)
        Receiver->NulArrived();
}

// The receive countdown has run down: the reception ends, its program is stored or its
// request answered.
void TMainApp::ReceiveTriggerTimer()
{
    Receiver->ReceiveTriggerFired();
}

// While a reception runs, its program belongs to the machine it comes from: neither the
// machine nor the port can be changed until it is stored.
void TMainApp::LockMachineChoice(bool locked)
{
    if (locked)
        cbMaschine->setEnabled(false); // enabled again with the send button at the end
    smNewMaschine->setEnabled(!locked);
    DlgComSetup->setEnabled(!locked);
}

// A reception cut off before its end: the lines so far are stored as an incomplete program.
void TMainApp::EndReceptionCutOff(const QString &reason, bool reportFailure)
{
    const QString message = Receiver->Abort(reason);
    if (reportFailure && !message.isEmpty())
        ShowApplicationError(message);
}

// Receptions that a crash or a power cut interrupted are stored at start; one message tells
// where, once the window is up.
void TMainApp::RescueInterruptedReceptions()
{
    const QList<RescuedReception> rescued = RescueLeftoverReceptions(Journal->Folder());
    if (rescued.isEmpty())
        return;
    const QString message = RescuedReceptionsMessage(rescued);
    QTimer::singleShot(0, this, [this, message] { MessageBox::information(this, message); });
}

// The journal goes to the disk now, whatever ends the session next.
void TMainApp::SaveReceptionJournal()
{
    Journal->Flush();
}
