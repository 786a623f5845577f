#include "transfer/Transmission.h"

#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "library/MachineProfile.h"
#include "transfer/SendPreparation.h"
#include "transfer/SendTextRoutines.h"

#include <QFileInfo>

namespace {

// Status panels of the main window's status bar.
constexpr int ModePanel = 0;
constexpr int ActivityPanel = 1;
constexpr int DetailPanel = 2;

// How often a transmission held up by a full output buffer looks again: the buffer drains
// in the driver without telling anyone.
constexpr int RoomPollMilliseconds = 10;

const QString Transmit = QStringLiteral("T");
const QString TransmitActivity = QStringLiteral("Übertragung");
const QString FileNotFound = QStringLiteral("Dateiname nicht gefunden");
const QString NoStartChar = QStringLiteral("kein Start-Zeichen gefunden");
const QString DelayAtStart = QStringLiteral("Verzögerung beim Start");
const QString FollowOnStarting = QStringLiteral("Übertragung startet");
const QString SendingData = QStringLiteral("Sende Daten");
const QString TransmitEnd = QStringLiteral("Ende der Übertragung");
const QString TransmitAborted = QStringLiteral("Übertragung abgebrochen");
const QString PortNotOpen = QStringLiteral("Schnittstelle nicht geöffnet");
const QString PortClosedText = QStringLiteral("Schnittstelle geschlossen");
const QString StopReason = QStringLiteral("Stopp");
const QString FileUnreadable = QStringLiteral("Datei nicht lesbar");

} // namespace

Transmission::Transmission(MachineProfile &profile, TComPort &port,
                           const TComPort::TriggerHandle &transmitTrigger, QObject *parent)
    : QObject(parent), m_profile(profile), m_port(port), m_transmitTrigger(transmitTrigger),
      m_delayAlarm(port.Clock())
{
    m_roomPoll.setInterval(RoomPollMilliseconds);
    connect(&m_delayAlarm, &TickAlarm::Reached, this, &Transmission::DelayReached);
    connect(&m_roomPoll, &QTimer::timeout, this, &Transmission::RoomPoll);
    connect(&m_port, &TComPort::OnPortClose, this, &Transmission::PortClosed);
    m_countdownDisplay.setInterval(1000);
    connect(&m_countdownDisplay, &QTimer::timeout, this, &Transmission::TimerTimer);
    // Switching on a running display keeps its pace.
    connect(this, &Transmission::SwitchStatusTimer, this, [this](bool on) {
        if (on && !m_countdownDisplay.isActive())
            m_countdownDisplay.start();
        else if (!on)
            m_countdownDisplay.stop();
    });
}

void Transmission::Log(const QString &text)
{
    AppendToLogbook(m_profile.LogbookFile, LogbookLine(text));
}

bool Transmission::CheckSendCommandFile(const QString &editorFileName)
{
    if (!editorFileName.isEmpty() && QFileInfo(editorFileName).isFile())
        return true;
    emit SetStatusPanel(ActivityPanel, FileNotFound);
    Log(LogText::SendCommandFileNotFound);
    return false;
}

void Transmission::StartSendCommand(const QString &editorFileName)
{
    StartSeconds(m_state.StartCountdown, m_profile.StartDelay, m_port.Clock());
    emit SwitchStatusTimer(true);
    emit LockSendControls(false);
    PrepareSend(QFileInfo(editorFileName).fileName());
    // Shown whatever the preparation found: the activity panel always ends with it.
    emit SetStatusPanel(ActivityPanel, DelayAtStart);
    Log(LogText::SendDelayStart);
}

bool Transmission::PrepareSend(const QString &name)
{
    if (m_halted)
        return false; // the window is closing: no new transmission starts
    PreparedQueue prepared = PrepareSendQueue(m_profile, name);
    switch (prepared.result) {
    case PreparedQueue::Result::FileNotFound:
        Log(LogText::TransmitFileNotFound);
        emit SetStatusPanel(ModePanel, Transmit);
        emit SetStatusPanel(ActivityPanel, TransmitActivity);
        emit SetStatusPanel(DetailPanel, FileNotFound);
        emit SwitchStatusTimer(false);
        emit ClearProgramName();
        emit LockSendControls(true);
        return false;
    case PreparedQueue::Result::Unreadable:
        emit SetStatusPanel(ModePanel, Transmit);
        emit SetStatusPanel(ActivityPanel, TransmitActivity);
        emit SetStatusPanel(DetailPanel, FileUnreadable);
        emit SwitchStatusTimer(false);
        emit ClearProgramName();
        emit LockSendControls(true);
        ShowApplicationError(
            QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(prepared.path, prepared.error));
        return false;
    case PreparedQueue::Result::NoStartLine:
    case PreparedQueue::Result::Ready:
        break;
    }

    // The new queue replaces whatever was prepared or running before.
    StopLoop();
    m_state.SendQueue = std::move(prepared.lines);
    m_state.SendIndex = prepared.sendIndex;
    m_state.SendLast = prepared.sendLast;
    m_state.Transmitting = prepared.result == PreparedQueue::Result::Ready;
    if (!m_state.Transmitting) {
        Log(LogText::NoStartChar);
        emit SetStatusPanel(ActivityPanel, NoStartChar);
        emit LockSendControls(true);
        return false;
    }

    m_state.ProgramEndSent = false;
    try {
        m_port.ArmTimerTrigger(m_transmitTrigger, SecondsToTicks(m_profile.StartDelay), true);
    } catch (const ComPortError &error) {
        // Without an open port the trigger cannot run; the queue stays for the next try.
        m_state.Transmitting = false;
        const QString reason = m_port.Open() ? error.message() : PortNotOpen;
        Log(QStringLiteral(" [T] ") + reason);
        emit SetStatusPanel(ModePanel, Transmit);
        emit SetStatusPanel(ActivityPanel, TransmitActivity);
        emit SetStatusPanel(DetailPanel, reason);
        emit SwitchStatusTimer(false);
        emit ClearProgramName();
        emit LockSendControls(true);
        return false;
    }
    Log(LogText::Transmit(prepared.path, name));
    emit SetStatusPanel(ModePanel, Transmit);
    emit SetStatusPanel(ActivityPanel, TransmitActivity);
    emit SetStatusPanel(DetailPanel, prepared.path);
    emit EnableSendButton(false);
    emit ClearProgramName();
    StartSeconds(m_state.PacingCountdown, m_profile.StartDelay, m_port.Clock());
    emit SwitchStatusTimer(true);
    return true;
}

void Transmission::TransmitTriggerFired()
{
    // A reception that began during the start delay has cleared Transmitting: the queue
    // stays as it is. A loop already running keeps its own pace.
    if (!m_state.Transmitting || m_phase != Phase::Idle || m_halted)
        return;
    RunLoop();
}

void Transmission::StopLoop()
{
    m_phase = Phase::Idle;
    m_delayAlarm.Disarm();
    m_roomPoll.stop();
}

// The top of the send loop: tests Transmitting, waits for room, then for the line's delay.
void Transmission::RunLoop()
{
    if (!m_state.Transmitting) {
        StopLoop();
        return;
    }
    if (m_state.SendIndex < 0 || m_state.SendIndex > m_state.SendLast ||
        m_state.SendIndex >= m_state.SendQueue.size()) {
        EndOfQueue(); // nothing (more) to send
        return;
    }
    if (m_port.OutputPending() >= m_port.OutputFree()) {
        m_phase = Phase::WaitingForRoom;
        m_roomPoll.start();
        return;
    }
    m_roomPoll.stop();
    m_line = m_state.SendQueue.at(m_state.SendIndex);
    m_followOn = IsFollowOnStart(m_state.ProgramEndSent, m_line);
    if (m_followOn) {
        emit SetStatusPanel(ActivityPanel, FollowOnStarting);
        StartSeconds(m_state.PacingCountdown, m_profile.SendDelay, m_port.Clock());
        emit SwitchStatusTimer(true);
    } else {
        StartTicks(m_state.PacingCountdown, m_profile.LineDelay, m_port.Clock());
    }
    m_phase = Phase::WaitingForDelay;
    m_delayAlarm.ArmForExpiry(m_state.PacingCountdown);
}

void Transmission::RoomPoll()
{
    if (m_phase == Phase::WaitingForRoom)
        RunLoop();
    else
        m_roomPoll.stop();
}

void Transmission::StartPacingCountdown(qint32 ticks)
{
    StartTicks(m_state.PacingCountdown, ticks, m_port.Clock());
    if (m_phase == Phase::WaitingForDelay)
        m_delayAlarm.ArmForExpiry(m_state.PacingCountdown);
    emit SwitchStatusTimer(true);
}

void Transmission::DelayReached()
{
    if (m_phase == Phase::Draining) {
        CheckDrained();
        return;
    }
    if (m_phase != Phase::WaitingForDelay)
        return;
    if (!IsExpired(m_state.PacingCountdown, m_port.Clock())) {
        m_delayAlarm.ArmForExpiry(m_state.PacingCountdown); // restarted meanwhile
        return;
    }
    // The line whose delay has run goes out even when Transmitting was cleared meanwhile.
    const QString &lineEnd = m_profile.SendLineEnd;
    if (m_followOn) {
        emit SetStatusPanel(ActivityPanel, SendingData);
        m_state.ProgramEndSent = false;
        if (m_profile.Header > 0 && !Write(m_profile.HeaderText + lineEnd))
            return;
    }
    if (!Write(m_line + lineEnd))
        return;
    if (EndsProgramWhenSent(m_line))
        m_state.ProgramEndSent = true;
    emit SetProgress(ProgressPosition(m_state.SendIndex, m_state.SendLast));
    ++m_state.SendIndex;
    if (!m_state.Transmitting)
        StopLoop(); // a reception has begun: no end character, no trailer, the rest stays queued
    else if (m_state.SendIndex <= m_state.SendLast)
        RunLoop();
    else
        EndOfQueue();
}

void Transmission::EndOfQueue()
{
    const QString &lineEnd = m_profile.SendLineEnd;
    const QString &endChar = m_profile.EndCharText;
    if (!endChar.isEmpty() && !Write(m_profile.CheckEndProg ? endChar + lineEnd : endChar))
        return;
    if (m_profile.Trailer > 0 && !Write(m_profile.TrailerText + lineEnd))
        return;
    // The end is the machine's: it comes once the port has sent the last byte. The port
    // does not tell when, so look once a tick.
    StopLoop();
    m_phase = Phase::Draining;
    m_delayAlarm.ArmAt(m_port.Clock().Now() + 1);
}

void Transmission::CheckDrained()
{
    if (m_port.OutputDrained())
        Finish();
    else
        m_delayAlarm.ArmAt(m_port.Clock().Now() + 1);
}

void Transmission::Finish()
{
    StopLoop();
    m_state.SendQueue.clear();
    // A reception that began while the last bytes drained shows its own panels and holds
    // the send button; the machine has the whole program all the same.
    const bool showEnd = m_state.Transmitting;
    m_state.Transmitting = false;
    Log(LogText::TransmitEnd);
    if (!showEnd)
        return;
    // The start countdown has long run out; its display's last tick must not cover the end.
    emit SwitchStatusTimer(false);
    emit LockSendControls(true);
    emit SetStatusPanel(ModePanel, Transmit);
    emit SetStatusPanel(ActivityPanel, TransmitEnd);
    emit SetStatusPanel(DetailPanel,
                        QStringLiteral(" ...   ") + (m_programName ? m_programName() : QString()));
    emit SetProgress(0);
}

bool Transmission::Write(const QString &text)
{
    try {
        m_port.WriteText(text);
        return true;
    } catch (const ComPortError &error) {
        Abort(m_port.Open() ? error.message() : PortClosedText);
        return false;
    }
}

// Ends a transmission that cannot go on, and says so: the machine has not got the whole
// program. The queue keeps the lines not sent; the controls are usable again.
void Transmission::Abort(const QString &reason)
{
    StopLoop();
    m_state.Transmitting = false;
    Log(QStringLiteral(" [T] ") + TransmitAborted + QStringLiteral(": ") + reason);
    emit SwitchStatusTimer(false);
    emit SetStatusPanel(ModePanel, Transmit);
    emit SetStatusPanel(ActivityPanel, TransmitAborted);
    emit SetStatusPanel(DetailPanel, reason);
    emit LockSendControls(true);
}

void Transmission::PortClosed()
{
    const int dropped = m_port.OutputDiscardedAtClose();
    if (m_phase == Phase::Draining && dropped == 0) {
        Finish(); // every byte had gone out before the port closed
        return;
    }
    // Closing the port drops the transmit trigger: a prepared transmission would never start.
    if (IsActive())
        Abort(dropped > 0 ? PortClosedText + QStringLiteral(" (%1 Zeichen nicht gesendet)").arg(dropped)
                          : PortClosedText);
}

bool Transmission::Stop()
{
    if (!IsActive())
        return false;
    m_port.DiscardOutput();
    Abort(StopReason);
    return true;
}

void Transmission::HaltForClose()
{
    m_halted = true;
    // A line waiting for its delay or for room is not written any more; the queue stays
    // marked as transmitting, so the closing port reports the transmission cut off.
    if (m_phase == Phase::WaitingForDelay || m_phase == Phase::WaitingForRoom)
        StopLoop();
}

void Transmission::TimerTimer()
{
    const TickClock &clock = m_port.Clock();
    emit SetStatusPanel(ModePanel, QString::number(SecondsLeft(m_state.StartCountdown, clock)));
    if (!IsExpired(m_state.StartCountdown, clock))
        return;
    emit SwitchStatusTimer(false);
    emit SetStatusPanel(ModePanel, QStringLiteral("0"));
    emit SetStatusPanel(ModePanel, Transmit);
    emit SetStatusPanel(ActivityPanel, TransmitActivity);
}

int Transmission::ProgressPosition(qint32 index, qint32 last)
{
    if (last <= 0)
        return 100;
    const qint64 scaled = qint64(index) * 100;
    qint64 whole = scaled / last;
    const qint64 twiceRest = 2 * (scaled % last);
    if (twiceRest > last || (twiceRest == last && whole % 2 != 0))
        ++whole;
    return int(whole);
}
