#include "transfer/TransferSession.h"

#include "library/ProfileStore.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/Transmission.h"

#include <QDir>

namespace {
const QString TransmissionRunning = QStringLiteral("Übertragung läuft");
const QString ReceptionRunning = QStringLiteral("Empfang läuft");
} // namespace

TransferSession::TransferSession(MachineProfile &profile, const TickClock &clock, QObject *parent)
    : QObject(parent), m_profile(profile), m_port(clock)
{
    m_portWatch.setInterval(1000);
    connect(&m_portWatch, &QTimer::timeout, this, &TransferSession::checkPort);
    connect(&m_port, &TComPort::OnPortOpen, this, &TransferSession::onPortOpened);
    // Connected before the transmission's own: a closing port ends the reception (its lines
    // stored) before the transmission hears of it.
    connect(&m_port, &TComPort::OnPortClose, this, &TransferSession::onPortClosed);

    m_reception = std::make_unique<Reception>(m_profile, static_cast<ReceptionHost &>(*this));
    m_journal = std::make_unique<ReceptionJournal>();
    m_journal->SetFolder(ReceptionJournal::DefaultFolder());
    m_reception->SetJournal(m_journal.get());
    // The input events come through the port's direct handlers: several come for every
    // received line, and a direct call costs a fraction of a signal.
    m_port.SetInputHandlers([this](int count) { onCharactersAvailable(count); },
                            [this](TComPort::TriggerHandle handle) { onDataTrigger(handle); });
    connect(&m_port, &TComPort::OnTriggerTimer, this, &TransferSession::onTimerTrigger);

    m_transmission = new Transmission(m_profile, m_port, m_transmitTrigger, this);
    m_transmission->setObjectName(QStringLiteral("transmission"));
    connect(m_transmission, &Transmission::SetStatusPanel, this, &TransferSession::statusChanged);
    connect(m_transmission, &Transmission::SetProgress, this, &TransferSession::progressChanged);
    connect(m_transmission, &Transmission::LockSendControls, this, &TransferSession::LockSendControls);
    connect(m_transmission, &Transmission::EnableSendButton, this, &TransferSession::sendEnabledChanged);
    connect(m_transmission, &Transmission::ClearProgramName, this, &TransferSession::programNameCleared);
    // The end of a transmission shows the program name of the last reception.
    m_transmission->SetProgramNameSource([this] { return reception().ProgramName; });
}

TransferSession::~TransferSession() = default;

bool TransferSession::isSending() const
{
    return m_transmission->IsActive();
}

bool TransferSession::isTransferring() const
{
    return isSending() || reception().Receiving;
}

bool TransferSession::refuseWhileTransferring(const QString &what)
{
    if (!isTransferring())
        return false;
    const QString running = isSending() ? TransmissionRunning : ReceptionRunning;
    emit statusChanged(2, QStringLiteral("%1: %2 erst danach möglich").arg(running, what));
    return true;
}

// While a transmission runs, the menu and F1 only say so: a held F1 repeats, and each
// repeat would start the send anew.
bool TransferSession::refuseSendWhileSending()
{
    if (!isSending())
        return false;
    emit statusChanged(1, TransmissionRunning);
    return true;
}

// ---- the port ----

void TransferSession::setPortLineSettings()
{
    m_port.SetComNumber(m_profile.ComPort);
    m_port.SetBaud(m_profile.Baud);
    m_port.SetDataBits(m_profile.Databits);
    m_port.SetStopBits(m_profile.Stopbits);
    m_port.SetParity(m_profile.Parity);
    m_port.SetXOnChar(m_profile.XonChar);
    m_port.SetXOffChar(m_profile.XoffChar);
    m_port.SetHWFlowOptions(m_profile.HWFlowOptions);
    m_port.SetSWFlowOptions(m_profile.SWFlowOptions);
}

// The profile's line settings and the diagnostic names go to the port; the port closes.
void TransferSession::applyPortSettings()
{
    setPortLineSettings();
    m_port.SetLogName(QDir(m_profile.LogPath).filePath(QStringLiteral("Service.log")));
    m_port.SetTraceName(QDir(m_profile.LogPath).filePath(QStringLiteral("Service.trc")));
    m_port.SetAutoOpen(false);
    m_port.SetOpen(false);
    m_reportedPortFailure.clear(); // new settings: a failure is worth a new report
    emit lineStateChanged(LineState::Closed, QString());
}

void TransferSession::start()
{
    applyPortSettings();
    m_portWatch.start();
}

void TransferSession::registerTriggers()
{
    m_port.SetAvailThreshold(1);
    m_nulTrigger = m_port.RegisterTextTrigger(QString(QChar(0)), true);
    m_crTrigger = m_port.RegisterTextTrigger(QStringLiteral("\r"), true);
    m_lfTrigger = m_port.RegisterTextTrigger(QStringLiteral("\n"), true);
    startCharChanged();
    m_transmitTrigger = m_port.RegisterTimerTrigger();
    m_receiveTrigger = m_port.RegisterTimerTrigger();
}

void TransferSession::removeTriggers()
{
    for (TComPort::TriggerHandle *handle : {&m_startCharTrigger, &m_nulTrigger, &m_crTrigger, &m_lfTrigger,
                                            &m_transmitTrigger, &m_receiveTrigger}) {
        m_port.UnregisterTrigger(*handle);
        *handle = 0;
    }
}

// The one place the start-character trigger is registered: at opening and when the
// transfer settings change it. A start text too long for a trigger is reported: no reception
// can start, but sending works. A closed port (reported too) gets the new start character
// with its other triggers when it opens.
void TransferSession::startCharChanged()
{
    m_port.UnregisterTrigger(m_startCharTrigger);
    m_startCharTrigger = 0;
    try {
        m_startCharTrigger = m_port.RegisterTextTrigger(m_profile.StartChar.left(255), true);
    } catch (const ComPortError &error) {
        emit errorOccurred(error.message());
    }
}

// Every second while on: opens the port as soon as it can be opened, then stops.
void TransferSession::checkPort()
{
    if (m_port.ProbePort(m_port.ComNumber()) && !m_port.Open()) {
        try {
            m_port.SetOpen(true);
            m_reportedPortFailure.clear();
            registerTriggers();
            m_portWatch.stop();
        } catch (const ComPortError &error) {
            showLineProblem(m_port.OpenProblem());
            reportPortFailure(error.message());
        }
    } else if (!m_port.Open()) {
        showLineProblem(SerialProblem::probe(m_port.ComNumber(), m_port.DeviceName()));
    }
    emit portChecked();
}

// A port that another program holds fails at every try; the operator hears of it once, and
// not again while the message is still open or until the settings change or the port has opened.
void TransferSession::reportPortFailure(const QString &message)
{
    if (m_portFailureShowing || message == m_reportedPortFailure)
        return;
    m_reportedPortFailure = message;
    m_portFailureShowing = true;
    emit errorOccurred(message);
    m_portFailureShowing = false;
}

void TransferSession::showLineProblem(const SerialProblem &problem)
{
    if (m_port.DeviceName().isEmpty())
        emit lineStateChanged(
            LineState::Failed,
            QStringLiteral("Die Schnittstelle COM%1 gibt es nicht.").arg(m_port.ComNumber()));
    else
        emit lineStateChanged(problem.state(), problem.message());
}

void TransferSession::onPortOpened()
{
    m_port.SetAutoOpen(true);
    emit lineStateChanged(LineState::Open, QString());
}

void TransferSession::onPortClosed()
{
    m_port.SetAutoOpen(false);
    // The component has dropped every trigger with the port.
    m_startCharTrigger = m_nulTrigger = m_crTrigger = m_lfTrigger = m_transmitTrigger = m_receiveTrigger = 0;
    emit portClosed();
    if (m_port.DeviceLost()) {
        // The adapter was pulled or the device failed: watch for it to come back.
        emit statusChanged(1, QStringLiteral("Schnittstelle COM%1 getrennt").arg(m_port.ComNumber()));
        showLineProblem(SerialProblem(SerialProblem::gather(m_port.ComNumber(), m_port.DeviceName(),
                                                            QSerialPort::ResourceError, QString(), true)));
        m_portWatch.start();
    } else {
        emit lineStateChanged(LineState::Closed, QString());
    }
    // A reception cut off by the closing port would never end: its end-wait trigger went
    // with the port. End it now, so that the lines received so far are stored.
    if (reception().Receiving)
        endReceptionCutOff(m_port.DeviceLost() ? QStringLiteral("Schnittstelle getrennt")
                                               : QStringLiteral("Schnittstelle geschlossen"),
                           true);
}

void TransferSession::closePort()
{
    m_portWatch.stop();
    m_port.SetAutoOpen(false);
    removeTriggers();
    m_port.SetOpen(false);
}

void TransferSession::reloadPortSettings()
{
    m_port.SetAutoOpen(false);
    removeTriggers();
    m_port.SetOpen(false);
    try {
        ReadComPortGroup(m_profile, SettingsRoot::User, ComPortKeyPath(m_profile.MachineName));
    } catch (const SettingsError &error) {
        // Half-read line settings could talk to the machine at the wrong speed: the port
        // stays closed and unwatched until the next machine switch.
        m_portWatch.stop();
        emit statusChanged(1, QStringLiteral("Schnittstelle geschlossen"));
        emit statusChanged(
            2, QStringLiteral("Schnittstellen-Einstellungen von %1 nicht lesbar").arg(m_profile.MachineName));
        emit errorOccurred(error.message());
        return;
    }
    applyPortSettings();
    m_portWatch.start();
}

void TransferSession::applyNewLineSettings()
{
    removeTriggers();
    m_port.SetOpen(false);
    setPortLineSettings();
    m_reportedPortFailure.clear();
    m_portWatch.start();
}

// ---- reception ----

// `count` received characters wait: they go to the line being assembled.
void TransferSession::onCharactersAvailable(int count)
{
    m_reception->Available(m_port.ReadText(count));
}

// A data trigger has matched; its character is the next one to read.
void TransferSession::onDataTrigger(TComPort::TriggerHandle handle)
{
    const QChar character = m_port.ReadChar();
    if (handle == m_startCharTrigger)
        m_reception->StartCharArrived(character);
    else if (handle == m_crTrigger)
        m_reception->CrArrived();
    else if (handle == m_lfTrigger)
        m_reception->LfArrived();
    else if (handle == m_nulTrigger)
        m_reception->NulArrived();
}

// The two countdowns of the port: the transmit trigger starts the send loop, the receive
// trigger ends a reception (its program stored or its request answered).
void TransferSession::onTimerTrigger(TComPort::TriggerHandle handle)
{
    if (handle == 0)
        return;
    if (handle == m_transmitTrigger)
        m_transmission->TransmitTriggerFired();
    else if (handle == m_receiveTrigger)
        m_reception->ReceiveTriggerFired();
}

void TransferSession::endReceptionCutOff(const QString &reason, bool reportFailure)
{
    const QString message = m_reception->Abort(reason);
    if (reportFailure && !message.isEmpty())
        emit errorOccurred(message);
}

QList<RescuedReception> TransferSession::rescueInterruptedReceptions()
{
    return RescueLeftoverReceptions(m_journal->Folder());
}

void TransferSession::flushJournal()
{
    m_journal->Flush();
}

void TransferSession::SetStatusPanel(int panel, const QString &text)
{
    emit statusChanged(panel, text);
}

void TransferSession::ArmReceiveTrigger(int ticks)
{
    // Only a port event arms the countdown, so the port is open; should it have closed
    // meanwhile, the countdown is gone with it and the line is still kept.
    try {
        m_port.ArmTimerTrigger(m_receiveTrigger, ticks, true);
    } catch (const ComPortError &) {
    }
}

// A reception has started: a transmission stops after the line it is waiting on.
void TransferSession::StopTransmission()
{
    m_transmission->State().Transmitting = false;
}

// A reception restarts the wait of the send loop.
void TransferSession::RestartPacingCountdown(int ticks)
{
    m_transmission->StartPacingCountdown(ticks);
}

void TransferSession::SetSendButtonEnabled(bool enabled)
{
    emit sendEnabledChanged(enabled);
}

// With the send controls go the ways to change machine or port: a transmission must not
// lose its port. A reception keeps them locked until it ends.
void TransferSession::LockSendControls(bool enabled)
{
    emit sendEnabledChanged(enabled);
    emit machineChoiceEnabledChanged(enabled && !reception().Receiving);
}

// The answer to a machine's program request: the named file is prepared and sent.
void TransferSession::PrepareSend(const QString &fileName)
{
    m_transmission->PrepareSend(fileName);
}

// While a reception runs, its program belongs to the machine it comes from: neither the
// machine nor the port can be changed until it is stored.
void TransferSession::LockMachineChoice(bool locked)
{
    emit machineChoiceEnabledChanged(!locked);
}

// ---- sending ----

bool TransferSession::checkSendFile(const QString &editorFileName)
{
    return m_transmission->CheckSendCommandFile(editorFileName);
}

void TransferSession::send(const QString &editorFileName)
{
    m_transmission->StartSendCommand(editorFileName);
}

bool TransferSession::stop()
{
    return m_transmission->Stop();
}

void TransferSession::haltForClose()
{
    m_transmission->HaltForClose();
}
