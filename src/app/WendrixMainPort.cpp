// Serial port set-up and supervision of the main window: the line settings go from the
// profile to ComPort, the port watch PortChecker opens the port as soon as it can be opened
// and registers the six triggers, and the interface dialog reconfigures it.

#include "app/WendrixMain.h"

#include "app/PortIndicator.h"

#include "library/ApplicationError.h"
#include "library/ProfileStore.h"
#include "transfer/ComSetup.h"

#include <QDir>

namespace {
constexpr SettingsRoot UserRoot = SettingsRoot::User;
} // namespace

void TMainApp::ConnectPortHandlers()
{
    connect(&ComPort, &TComPort::OnPortOpen, this, &TMainApp::ComPortPortOpen);
    connect(&ComPort, &TComPort::OnPortClose, this, &TMainApp::ComPortPortClose);
}

void TMainApp::SetPortLineSettings()
{
    ComPort.SetComNumber(Profile.ComPort);
    ComPort.SetBaud(Profile.Baud);
    ComPort.SetDataBits(Profile.Databits);
    ComPort.SetStopBits(Profile.Stopbits);
    ComPort.SetParity(Profile.Parity);
    ComPort.SetXOnChar(Profile.XonChar);
    ComPort.SetXOffChar(Profile.XoffChar);
    ComPort.SetHWFlowOptions(Profile.HWFlowOptions);
    ComPort.SetSWFlowOptions(Profile.SWFlowOptions);
}

void TMainApp::ApplyPortSettings()
{
    SetPortLineSettings();
    ComPort.SetLogName(QDir(Profile.LogPath).filePath(QStringLiteral("Service.log")));
    ComPort.SetTraceName(QDir(Profile.LogPath).filePath(QStringLiteral("Service.trc")));
    ComPort.SetAutoOpen(false);
    ComPort.SetOpen(false);
    ReportedPortFailure.clear(); // new settings: a failure is worth a new report
    ShowLineState(LineState::Closed);
}

void TMainApp::RegisterPortTriggers()
{
    ComPort.SetAvailThreshold(1);
    NulTrigger = ComPort.RegisterTextTrigger(QString(QChar(0)), true);
    CrTrigger = ComPort.RegisterTextTrigger(QStringLiteral("\r"), true);
    LfTrigger = ComPort.RegisterTextTrigger(QStringLiteral("\n"), true);
    try {
        StartCharTrigger = ComPort.RegisterTextTrigger(Profile.StartChar.left(255), true);
    } catch (const ComPortError &error) {
        // A start text too long for a trigger: no reception can start, but sending works.
        StartCharTrigger = 0;
        ShowApplicationError(error.message());
    }
    TransmitTrigger = ComPort.RegisterTimerTrigger();
    ReceiveTrigger = ComPort.RegisterTimerTrigger();
}

void TMainApp::RemovePortTriggers()
{
    for (TComPort::TriggerHandle *handle :
         {&StartCharTrigger, &NulTrigger, &CrTrigger, &LfTrigger, &TransmitTrigger, &ReceiveTrigger}) {
        ComPort.UnregisterTrigger(*handle);
        *handle = 0;
    }
}

// Every second while on: opens the port as soon as it can be opened, then stops.
void TMainApp::PortCheckerTimer()
{
    if (ComPort.ProbePort(ComPort.ComNumber()) && !ComPort.Open()) {
        try {
            ComPort.SetOpen(true);
            ReportedPortFailure.clear();
            RegisterPortTriggers();
            PortChecker.stop();
        } catch (const ComPortError &error) {
            ShowLineProblem(ComPort.OpenProblem());
            ReportPortFailure(error.message());
        }
    } else if (!ComPort.Open()) {
        ShowLineProblem(SerialProblem::probe(ComPort.ComNumber(), ComPort.DeviceName()));
    }
    SetSendGlyph(0);
}

// A port that another program holds fails at every try; the user hears of it once, and not
// again while the message is still open or until the settings change or the port has opened.
void TMainApp::ReportPortFailure(const QString &message)
{
    if (PortFailureShowing || message == ReportedPortFailure)
        return;
    ReportedPortFailure = message;
    PortFailureShowing = true;
    ShowApplicationError(message);
    PortFailureShowing = false;
}

void TMainApp::ComPortPortOpen()
{
    ComPort.SetAutoOpen(true);
    ShowLineState(LineState::Open);
}

void TMainApp::ShowLineState(LineState state, const QString &message)
{
    LineIndicator->showLine(ComPort.ComNumber(), ComPort.DeviceName(), state, message);
}

void TMainApp::ShowLineProblem(const SerialProblem &problem)
{
    if (ComPort.DeviceName().isEmpty())
        ShowLineState(LineState::Failed,
                      QStringLiteral("Die Schnittstelle COM%1 gibt es nicht.").arg(ComPort.ComNumber()));
    else
        ShowLineState(problem.state(), problem.message());
}

void TMainApp::ComPortPortClose()
{
    ComPort.SetAutoOpen(false);
    SetSendGlyph(0);
    // The component has dropped every trigger with the port.
    StartCharTrigger = NulTrigger = CrTrigger = LfTrigger = TransmitTrigger = ReceiveTrigger = 0;
    if (ComPort.DeviceLost()) {
        // The adapter was pulled or the device failed: watch for it to come back.
        SetStatusPanel(1, QStringLiteral("Schnittstelle COM%1 getrennt").arg(ComPort.ComNumber()));
        ShowLineProblem(SerialProblem(SerialProblem::gather(ComPort.ComNumber(), ComPort.DeviceName(),
                                                            QSerialPort::ResourceError, QString(), true)));
        PortChecker.start();
    } else {
        ShowLineState(LineState::Closed);
    }
    // A reception cut off by the closing port would never end: its end-wait trigger went
    // with the port. End it now, so that the lines received so far are stored.
    if (ReceptionStatus().Receiving)
        EndReceptionCutOff(ComPort.DeviceLost() ? QStringLiteral("Schnittstelle getrennt")
                                                : QStringLiteral("Schnittstelle geschlossen"),
                           true);
}

void TMainApp::ClosePort()
{
    PortChecker.stop();
    ComPort.SetAutoOpen(false);
    RemovePortTriggers();
    ComPort.SetOpen(false);
}

void TMainApp::ReconfigurePort()
{
    ComPort.SetAutoOpen(false);
    RemovePortTriggers();
    ComPort.SetOpen(false);
    try {
        ReadComPortGroup(Profile, UserRoot, ComPortKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        // Half-read line settings could talk to the machine at the wrong speed: the port
        // stays closed and unwatched until the next machine switch.
        PortChecker.stop();
        SetStatusPanel(1, QStringLiteral("Schnittstelle geschlossen"));
        SetStatusPanel(
            2, QStringLiteral("Schnittstellen-Einstellungen von %1 nicht lesbar").arg(Profile.MachineName));
        ShowApplicationError(error.message());
        return;
    }
    ApplyPortSettings();
    PortChecker.start();
}

// Refused while a transmission or reception runs: closing the port would cut it off.
void TMainApp::DlgComSetupClick()
{
    SetSendGlyph(0);
    const QString what = QStringLiteral("Schnittstelle einstellen");
    if (RefuseWhileTransferring(what))
        return;
    try {
        ReadComPortGroup(Profile, UserRoot, ComPortKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        ShowApplicationError(error.message());
    }
    if (ComDialog->exec() != QDialog::Accepted)
        return;
    if (RefuseWhileTransferring(what)) {
        // A transfer began while the dialog was open (a machine's request, F1): the dialog's
        // values are dropped, the line stays as it is.
        try {
            ReadComPortGroup(Profile, UserRoot, ComPortKeyPath(Profile.MachineName));
        } catch (const SettingsError &) {
        }
        return;
    }
    WriteComPortGroup(Profile, UserRoot, ComPortKeyPath(Profile.MachineName));
    RemovePortTriggers();
    ComPort.SetOpen(false);
    SetPortLineSettings();
    ReportedPortFailure.clear();
    PortChecker.start();
}
