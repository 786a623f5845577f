#include "transfer/TransferSession.h"

#include "library/Logbook.h"
#include "library/ProfileStore.h"
#include "platform/ServiceInstance.h"
#include "transfer/PortLock.h"
#include "transfer/ProtocolSettings.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/Transmission.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QString TransmissionRunning = QStringLiteral("Übertragung läuft");
const QString ReceptionRunning = QStringLiteral("Empfang läuft");
} // namespace

TransferSession::TransferSession(MachineProfile &profile, const TickClock &clock, QObject *parent)
    : QObject(parent), m_profile(profile), m_port(clock), m_portWatch(clock)
{
    rememberReports();
    connect(&m_portWatch, &TickAlarm::reached, this, &TransferSession::checkPort);
    connect(&m_port, &SerialPort::errorOccurred, this, &TransferSession::errorOccurred);
    connect(&m_port, &SerialPort::opened, this, &TransferSession::onPortOpened);
    // Connected before the transmission's own: a closing port ends the reception (its lines
    // stored) before the transmission hears of it.
    connect(&m_port, &SerialPort::closed, this, &TransferSession::onPortClosed);

    m_reception = std::make_unique<Reception>(m_profile, static_cast<ReceptionHost &>(*this));
    m_journal = std::make_unique<ReceptionJournal>();
    m_journal->setFolder(ReceptionJournal::defaultFolder());
    m_reception->setJournal(m_journal.get());
    // The input events come through the port's direct handlers: several come for every
    // received line, and a direct call costs a fraction of a signal.
    m_port.setInputHandlers([this](int count) { onCharactersAvailable(count); },
                            [this](SerialPort::TriggerHandle handle) { onDataTrigger(handle); });
    connect(&m_port, &SerialPort::timerTriggerFired, this, &TransferSession::onTimerTrigger);

    m_transmission = new Transmission(m_profile, m_port, m_transmitTrigger, this);
    m_transmission->setObjectName(QStringLiteral("transmission"));
    connect(m_transmission, &Transmission::statusChanged, this, &TransferSession::showStatus);
    connect(m_transmission, &Transmission::progressChanged, this, &TransferSession::progressChanged);
    connect(m_transmission, &Transmission::sendControlsEnabledChanged, this,
            &TransferSession::setSendControlsEnabled);
    connect(m_transmission, &Transmission::sendEnabledChanged, this, &TransferSession::sendEnabledChanged);
    connect(m_transmission, &Transmission::programNameCleared, this, &TransferSession::programNameCleared);
    connect(m_transmission, &Transmission::errorOccurred, this, &TransferSession::errorOccurred);
    // The end of a transmission shows the program name of the last reception.
    m_transmission->setProgramNameSource([this] { return reception().ProgramName; });
}

TransferSession::~TransferSession() = default;

// Connected first, so that a listener of a report already finds it in the accessors. (The
// status texts are remembered in showStatus, where every one of them goes out.)
void TransferSession::rememberReports()
{
    connect(this, &TransferSession::lineStateChanged, this, [this](LineState state, const QString &message) {
        m_lineState = state;
        m_lineMessage = message;
    });
    connect(this, &TransferSession::progressChanged, this, [this](int percent) { m_progress = percent; });
    connect(this, &TransferSession::sendEnabledChanged, this,
            [this](bool enabled) { m_sendEnabled = enabled; });
    connect(this, &TransferSession::machineChoiceEnabledChanged, this,
            [this](bool enabled) { m_machineChoiceEnabled = enabled; });
}

bool TransferSession::isSending() const
{
    return m_transmission->isActive();
}

QString TransferSession::sendProgressText() const
{
    const SendLineStream *program = m_transmission->state().Program.get();
    const bool running = isSending() && program && program->linesTaken() > 0;
    if (!running || program != m_meteredProgram) {
        m_sendProgress.reset();
        m_meteredProgram = running ? program : nullptr;
    }
    return running ? m_sendProgress.update(*program, m_port.clock().now()) : QString();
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
    showStatus(StatusPanel::Detail, QStringLiteral("%1: %2 erst danach möglich").arg(running, what));
    return true;
}

// While a transmission runs, the menu and F1 only say so: a held F1 repeats, and each
// repeat would start the send anew.
bool TransferSession::refuseSendWhileSending()
{
    if (!isSending())
        return false;
    showStatus(StatusPanel::Activity, TransmissionRunning);
    return true;
}

// ---- the port ----

void TransferSession::setPortLineSettings()
{
    m_port.setComNumber(m_profile.ComPort);
    m_port.setBaud(m_profile.Baud);
    m_port.setDataBits(m_profile.Databits);
    m_port.setStopBits(m_profile.Stopbits);
    m_port.setParity(m_profile.Parity);
    m_port.setXonChar(m_profile.XonChar);
    m_port.setXoffChar(m_profile.XoffChar);
    m_port.setHwFlowOptions(m_profile.HWFlowOptions);
    m_port.setSwFlowOptions(m_profile.SWFlowOptions);
}

// The profile's line settings and the diagnostic names go to the port; the port closes.
void TransferSession::applyPortSettings()
{
    setPortLineSettings();
    m_port.setLogName(QDir(m_profile.LogPath).filePath(QStringLiteral("Service.log")));
    m_port.setTraceName(QDir(m_profile.LogPath).filePath(QStringLiteral("Service.trc")));
    m_port.setAutoOpen(false);
    m_port.setOpen(false);
    m_reportedPortFailure.clear(); // new settings: a failure is worth a new report
    emit lineStateChanged(LineState::Closed, QString());
}

void TransferSession::start()
{
    applyPortSettings();
    watchPort();
    checkPort();
}

void TransferSession::registerTriggers()
{
    m_port.setAvailThreshold(1);
    m_nulTrigger = m_port.registerTextTrigger(QString(QChar(0)), true);
    m_crTrigger = m_port.registerTextTrigger(QStringLiteral("\r"), true);
    m_lfTrigger = m_port.registerTextTrigger(QStringLiteral("\n"), true);
    startCharChanged();
    m_transmitTrigger = m_port.registerTimerTrigger();
    m_receiveTrigger = m_port.registerTimerTrigger();
}

void TransferSession::removeTriggers()
{
    for (SerialPort::TriggerHandle *handle : {&m_startCharTrigger, &m_nulTrigger, &m_crTrigger, &m_lfTrigger,
                                              &m_transmitTrigger, &m_receiveTrigger}) {
        m_port.unregisterTrigger(*handle);
        *handle = 0;
    }
}

// The one place the start-character trigger is registered: at opening and when the
// transfer settings change it. A start text too long for a trigger is reported: no reception
// can start, but sending works. A closed port (reported too) gets the new start character
// with its other triggers when it opens.
void TransferSession::startCharChanged()
{
    m_port.unregisterTrigger(m_startCharTrigger);
    m_startCharTrigger = 0;
    try {
        m_startCharTrigger = m_port.registerTextTrigger(m_profile.StartChar, true);
    } catch (const SerialPortError &error) {
        emit errorOccurred(error.message());
    }
}

// Every second while on: opens the port as soon as it can be opened, then stops.
void TransferSession::checkPort()
{
    if (m_port.probePort(m_port.comNumber()) && !m_port.isOpen()) {
        try {
            m_port.setOpen(true);
            m_reportedPortFailure.clear();
            registerTriggers();
            stopWatchingPort();
        } catch (const SerialPortError &error) {
            showLineProblem(m_port.openProblem());
            // A device server still being connected to, or out of reach, is shown as a
            // missing adapter is: on the line's indicator, not in a message at every try.
            if (m_port.openProblem().state() != LineState::Disconnected)
                reportPortFailure(error.message());
        }
    } else if (!m_port.isOpen()) {
        showLineProblem(SerialProblem::probe(m_port.comNumber(), m_port.deviceName()));
    }
    if (m_watchingPort && !m_port.isOpen())
        m_portWatch.armAt(m_port.clock().now() + PortWatchTicks);
    emit portChecked();
}

void TransferSession::watchPort()
{
    m_watchingPort = true;
    m_portWatch.armAt(m_port.clock().now() + PortWatchTicks);
}

void TransferSession::stopWatchingPort()
{
    m_watchingPort = false;
    m_portWatch.disarm();
}

void TransferSession::reportError(const QString &message)
{
    emit errorOccurred(message);
}

// A port that another program holds fails at every try; the operator hears of it once, and
// not again while the message is still open or until the settings change or the port has opened.
void TransferSession::reportPortFailure(const QString &message)
{
    if (m_portFailureShowing || message == m_reportedPortFailure)
        return;
    m_reportedPortFailure = message;
    m_portFailureShowing = true;
    emit portFailed(message);
    m_portFailureShowing = false;
}

void TransferSession::showLineProblem(const SerialProblem &problem)
{
    // An always-on machine whose port the running service holds: the service serves it. (A
    // system without lock files names no holder; the running service is taken for it then.)
    if (problem.state() == LineState::Busy && m_profile.AlwaysOn) {
        const qint64 pid = ServiceInstance::runningPid();
        const qint64 holder = PortLock::holderProcessId(m_port.deviceName());
        if (pid != 0 && pid != QCoreApplication::applicationPid() && (holder == pid || holder == 0)) {
            emit lineStateChanged(LineState::Service,
                                  QStringLiteral("COM%1 (%2) wird vom Dienst bedient (PID %3): Anfragen und "
                                                 "Empfang laufen dort, das Fenster sendet nicht.")
                                      .arg(m_port.comNumber())
                                      .arg(m_port.deviceName())
                                      .arg(pid));
            return;
        }
    }
    if (m_port.deviceName().isEmpty())
        emit lineStateChanged(
            LineState::Failed,
            QStringLiteral("Die Schnittstelle COM%1 gibt es nicht.").arg(m_port.comNumber()));
    else
        emit lineStateChanged(problem.state(), problem.message());
}

void TransferSession::onPortOpened()
{
    m_port.setAutoOpen(true);
    // Settings that keep every reception out: the line is open, yet nothing will arrive.
    // Said in the logbook once per setting, and with the line's state whenever it opens.
    const QString silenced = receptionSilencedBy(m_profile);
    if (!silenced.isEmpty() && silenced != m_toldSilence)
        appendToLogbook(m_profile.LogbookFile, logbookLine(QStringLiteral(" [R] ") + silenced));
    m_toldSilence = silenced;
    emit lineStateChanged(LineState::Open, silenced);
}

void TransferSession::onPortClosed()
{
    m_port.setAutoOpen(false);
    // The component has dropped every trigger with the port.
    m_startCharTrigger = m_nulTrigger = m_crTrigger = m_lfTrigger = m_transmitTrigger = m_receiveTrigger = 0;
    emit portClosed();
    if (m_port.isDeviceLost()) {
        // The adapter was pulled or the device failed: watch for it to come back.
        showStatus(StatusPanel::Activity,
                   QStringLiteral("Schnittstelle COM%1 getrennt").arg(m_port.comNumber()));
        showLineProblem(SerialProblem(SerialProblem::gather(m_port.comNumber(), m_port.deviceName(),
                                                            QSerialPort::ResourceError, QString(), true)));
        watchPort();
    } else {
        emit lineStateChanged(LineState::Closed, QString());
    }
    // A reception cut off by the closing port would never end: its end-wait trigger went
    // with the port. End it now, so that the lines received so far are stored.
    if (reception().Receiving)
        endReceptionCutOff(m_port.isDeviceLost() ? QStringLiteral("Schnittstelle getrennt")
                                                 : QStringLiteral("Schnittstelle geschlossen"),
                           true);
}

void TransferSession::closePort()
{
    stopWatchingPort();
    m_port.setAutoOpen(false);
    removeTriggers();
    m_port.setOpen(false);
}

void TransferSession::holdClosed(const QString &reason)
{
    closePort();
    emit lineStateChanged(LineState::Busy, reason);
}

void TransferSession::reloadPortSettings()
{
    m_port.setAutoOpen(false);
    removeTriggers();
    m_port.setOpen(false);
    try {
        readComPortGroup(m_profile, SettingsRoot::User, comPortKeyPath(m_profile.MachineName));
    } catch (const SettingsError &error) {
        // Half-read line settings could talk to the machine at the wrong speed: the port
        // stays closed and unwatched until the next machine switch.
        stopWatchingPort();
        showStatus(StatusPanel::Activity, QStringLiteral("Schnittstelle geschlossen"));
        showStatus(
            StatusPanel::Detail,
            QStringLiteral("Schnittstellen-Einstellungen von %1 nicht lesbar").arg(m_profile.MachineName));
        emit errorOccurred(error.message());
        return;
    }
    applyPortSettings();
    watchPort();
}

void TransferSession::applyNewLineSettings()
{
    removeTriggers();
    m_port.setOpen(false);
    setPortLineSettings();
    m_reportedPortFailure.clear();
    watchPort();
}

// ---- reception ----

// `count` received characters wait: they go to the line being assembled.
void TransferSession::onCharactersAvailable(int count)
{
    m_reception->charactersAvailable(m_port.readText(count));
}

// A data trigger has matched; its character is the next one to read.
void TransferSession::onDataTrigger(SerialPort::TriggerHandle handle)
{
    const QChar character = m_port.readChar();
    if (handle == m_startCharTrigger)
        m_reception->startCharArrived(character);
    else if (handle == m_crTrigger)
        m_reception->crArrived();
    else if (handle == m_lfTrigger)
        m_reception->lfArrived();
    else if (handle == m_nulTrigger)
        m_reception->nulArrived();
}

// The two countdowns of the port: the transmit trigger starts the send loop, the receive
// trigger ends a reception (its program stored or its request answered).
void TransferSession::onTimerTrigger(SerialPort::TriggerHandle handle)
{
    if (handle == 0)
        return;
    if (handle == m_transmitTrigger)
        m_transmission->transmitTriggerFired();
    else if (handle == m_receiveTrigger)
        m_reception->receiveCountdownExpired();
}

void TransferSession::endReceptionCutOff(const QString &reason, bool reportFailure)
{
    const QString message = m_reception->abort(reason);
    if (reportFailure && !message.isEmpty())
        emit errorOccurred(message);
}

QList<RescuedReception> TransferSession::rescueInterruptedReceptions()
{
    return rescueLeftoverReceptions(m_journal->folder());
}

void TransferSession::flushJournal()
{
    m_journal->flush();
}

// Every status text goes out here, remembered first (several come for every received line,
// so this is no signal connection of its own).
void TransferSession::showStatus(StatusPanel panel, const QString &text)
{
    m_statusTexts.at(std::size_t(panel)) = text;
    emit statusChanged(panel, text);
}

// The quiet wait after stray characters shares the receive countdown, which is free while
// no reception runs.
void TransferSession::armQuietCountdown(int ticks)
{
    armReceiveCountdown(ticks);
}

void TransferSession::armReceiveCountdown(int ticks)
{
    // Only a port event arms the countdown, so the port is open; should it have closed
    // meanwhile, the countdown is gone with it and the line is still kept.
    try {
        m_port.armTimerTrigger(m_receiveTrigger, ticks, true);
    } catch (const SerialPortError &) {
    }
}

// A reception has started: a transmission stops after the line it is waiting on.
void TransferSession::stopTransmission()
{
    m_transmission->stopForReception();
}

// A reception restarts the wait of the send loop.
void TransferSession::restartPacingCountdown(int ticks)
{
    m_transmission->startPacingCountdown(ticks);
}

void TransferSession::setSendEnabled(bool enabled)
{
    emit sendEnabledChanged(enabled);
}

// With the send controls go the ways to change machine or port: a transmission must not
// lose its port. A reception keeps them locked until it ends.
void TransferSession::setSendControlsEnabled(bool enabled)
{
    // A reception keeps the send button off until it ends, whatever ended meanwhile.
    emit sendEnabledChanged(enabled && !reception().Receiving);
    emit machineChoiceEnabledChanged(enabled && !reception().Receiving);
}

// The answer to a machine's program request: the named file is prepared and sent.
void TransferSession::answerRequest(const QString &fileName)
{
    m_transmission->prepareSend(fileName, 1, SendFileScope::InsideFolders);
}

// While a reception runs, its program belongs to the machine it comes from: neither the
// machine nor the port can be changed until it is stored.
void TransferSession::lockMachineChoice(bool locked)
{
    emit machineChoiceEnabledChanged(!locked);
}

// ---- sending ----

bool TransferSession::checkSendFile(const QString &editorFileName)
{
    return m_transmission->checkSendCommandFile(editorFileName);
}

void TransferSession::send(const QString &editorFileName, qint64 fromLine)
{
    m_transmission->startSendCommand(editorFileName, fromLine);
}

void TransferSession::sendRestart(const QString &editorFileName, const ProgramRestart &restart)
{
    m_transmission->startRestartCommand(editorFileName, restart);
}

bool TransferSession::stop()
{
    return m_transmission->stop();
}

void TransferSession::haltForClose()
{
    m_transmission->haltForClose();
}
