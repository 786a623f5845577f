#include "transfer/Transmission.h"

#include "library/Logbook.h"
#include "library/MachineProfile.h"
#include "library/SystemErrorText.h"
#include "library/TextHelpers.h"
#include "transfer/SendPreparation.h"
#include "transfer/SendTextRoutines.h"
#include "versions/SentProgramRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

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

// How many bytes of the lines written last are remembered to tell the line the machine got
// last: more than the port, Qt and a serial driver hold between them.
constexpr qint64 WrittenLinesKept = 64 * 1024;

} // namespace

Transmission::Transmission(MachineProfile &profile, SerialPort &port,
                           const SerialPort::TriggerHandle &transmitTrigger, QObject *parent)
    : QObject(parent), m_profile(profile), m_port(port), m_transmitTrigger(transmitTrigger),
      m_delayAlarm(port.clock())
{
    m_roomPoll.setInterval(RoomPollMilliseconds);
    connect(&m_delayAlarm, &TickAlarm::reached, this, &Transmission::delayReached);
    connect(&m_roomPoll, &QTimer::timeout, this, &Transmission::roomPoll);
    connect(&m_port, &SerialPort::closed, this, &Transmission::onPortClosed);
    m_countdownDisplay.setInterval(1000);
    connect(&m_countdownDisplay, &QTimer::timeout, this, &Transmission::showCountdown);
    // Switching on a running display keeps its pace.
    connect(this, &Transmission::countdownRunningChanged, this, [this](bool on) {
        if (on && !m_countdownDisplay.isActive())
            m_countdownDisplay.start();
        else if (!on)
            m_countdownDisplay.stop();
    });
}

void Transmission::log(const QString &text)
{
    appendToLogbook(m_profile.LogbookFile, logbookLine(text));
}

bool Transmission::checkSendCommandFile(const QString &editorFileName)
{
    if (!editorFileName.isEmpty() && QFileInfo(editorFileName).isFile())
        return true;
    emit statusChanged(StatusPanel::Activity, FileNotFound);
    log(LogText::SendCommandFileNotFound);
    return false;
}

void Transmission::startSendCommand(const QString &editorFileName, qint64 fromLine)
{
    startSend(editorFileName, fromLine, {});
}

void Transmission::startRestartCommand(const QString &editorFileName, const ProgramRestart &restart)
{
    // The restart's own logbook line follows the delay's, so that the send's start is still
    // read from the logbook as an operator's send.
    if (startSend(editorFileName, restart.line, restart.header))
        log(QStringLiteral(" [T] ") + restart.logbookText());
}

bool Transmission::startSend(const QString &editorFileName, qint64 fromLine, const QStringList &afterHead)
{
    startSeconds(m_state.StartCountdown, m_profile.StartDelay, m_port.clock());
    emit countdownRunningChanged(true);
    emit sendControlsEnabledChanged(false);
    // Shown only when the send begins: after a failed preparation its report stays.
    const bool started =
        prepareSend(QFileInfo(editorFileName).fileName(), fromLine, SendFileScope::FollowLinks, afterHead);
    if (started)
        emit statusChanged(StatusPanel::Activity, DelayAtStart);
    log(LogText::SendDelayStart);
    return started;
}

bool Transmission::prepareSend(const QString &name, qint64 fromLine, SendFileScope scope,
                               const QStringList &afterHead)
{
    if (m_halted)
        return false; // the window is closing: no new transmission starts
    auto program = std::make_unique<SendLineStream>();
    const SendLineStream::Result result = program->open(m_profile, name, fromLine, scope, afterHead);
    switch (result) {
    case PreparedQueue::Result::FileNotFound:
        log(LogText::TransmitFileNotFound);
        log(searchedPaths(name));
        refuseToStart(FileNotFound);
        return false;
    case PreparedQueue::Result::Unreadable:
        refuseToStart(FileUnreadable);
        emit errorOccurred(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                               .arg(program->path(), germanSystemText(program->errorString())));
        return false;
    case PreparedQueue::Result::NoStartLine:
    case PreparedQueue::Result::Ready:
        break;
    }

    // The new program replaces whatever was prepared or running before.
    stopLoop();
    const QString path = program->path();
    m_state.Program = std::move(program);
    m_written.clear();
    m_writtenBytes = 0;
    m_progress = -1;
    m_state.Transmitting = result == PreparedQueue::Result::Ready;
    if (!m_state.Transmitting) {
        log(LogText::NoStartChar);
        emit statusChanged(StatusPanel::Activity, NoStartChar);
        emit sendControlsEnabledChanged(true);
        return false;
    }

    m_state.ProgramEndSent = false;
    try {
        m_port.armTimerTrigger(m_transmitTrigger, secondsToTicks(m_profile.StartDelay), true);
    } catch (const SerialPortError &error) {
        // Without an open port the trigger cannot run; the program stays for the next try.
        m_state.Transmitting = false;
        const QString reason = m_port.isOpen() ? error.message() : PortNotOpen;
        log(QStringLiteral(" [T] ") + reason);
        refuseToStart(reason);
        return false;
    }
    log(LogText::transmit(path, name) +
        (fromLine > 1 ? QStringLiteral(" ab Zeile %1").arg(fromLine) : QString()));
    emit statusChanged(StatusPanel::Mode, Transmit);
    emit statusChanged(StatusPanel::Activity, TransmitActivity);
    emit statusChanged(StatusPanel::Detail, path);
    emit sendEnabledChanged(false);
    emit programNameCleared();
    startSeconds(m_state.PacingCountdown, m_profile.StartDelay, m_port.clock());
    emit countdownRunningChanged(true);
    return true;
}

void Transmission::transmitTriggerFired()
{
    // A reception that began during the start delay has cleared Transmitting: the program
    // stays where it is. A loop already running keeps its own pace.
    if (!m_state.Transmitting || m_phase != Phase::Idle || m_halted)
        return;
    runLoop();
}

void Transmission::stopLoop()
{
    m_phase = Phase::Idle;
    m_delayAlarm.disarm();
    m_roomPoll.stop();
}

// The top of the send loop: tests Transmitting, waits for room, then for the line's delay.
// Without a line delay the lines go out one after the other until the output buffer is half
// full; the room poll takes up from there, so the pace is the line's and the handshake's.
void Transmission::runLoop()
{
    for (;;) {
        if (!m_state.Transmitting) {
            stopLoop();
            return;
        }
        SendLineStream *program = m_state.Program.get();
        if (!program || program->atEnd()) {
            if (program && program->readFailed())
                abortTransmission(FileUnreadable + QStringLiteral(" (") +
                                  germanSystemText(program->errorString()) + QLatin1Char(')'));
            else
                endOfQueue(); // nothing (more) to send
            return;
        }
        if (m_port.outputPending() >= m_port.outputFree()) {
            m_phase = Phase::WaitingForRoom;
            m_roomPoll.start();
            return;
        }
        m_roomPoll.stop();
        program->next(m_line);
        m_lineNumber = program->lineNumber();
        m_followOn = isFollowOnStart(m_state.ProgramEndSent, m_line);
        if (m_followOn) {
            emit statusChanged(StatusPanel::Activity, FollowOnStarting);
            startSeconds(m_state.PacingCountdown, m_profile.SendDelay, m_port.clock());
            emit countdownRunningChanged(true);
        } else if (m_profile.LineDelay > 0) {
            startTicks(m_state.PacingCountdown, m_profile.LineDelay, m_port.clock());
        } else {
            m_phase = Phase::Idle;
            if (!writeLine())
                return;
            continue;
        }
        m_phase = Phase::WaitingForDelay;
        m_delayAlarm.armForExpiry(m_state.PacingCountdown);
        return;
    }
}

void Transmission::roomPoll()
{
    if (m_phase == Phase::WaitingForRoom)
        runLoop();
    else
        m_roomPoll.stop();
}

void Transmission::startPacingCountdown(qint32 ticks)
{
    startTicks(m_state.PacingCountdown, ticks, m_port.clock());
    if (m_phase == Phase::WaitingForDelay)
        m_delayAlarm.armForExpiry(m_state.PacingCountdown);
    // The display counts down the start of a send; once that has run out there is nothing to
    // count, and it would cover a reception's texts with the transmission's.
    if (m_state.Transmitting && !isExpired(m_state.StartCountdown, m_port.clock()))
        emit countdownRunningChanged(true);
}

void Transmission::delayReached()
{
    if (m_phase == Phase::Draining) {
        checkDrained();
        return;
    }
    if (m_phase != Phase::WaitingForDelay)
        return;
    if (!isExpired(m_state.PacingCountdown, m_port.clock())) {
        m_delayAlarm.armForExpiry(m_state.PacingCountdown); // restarted meanwhile
        return;
    }
    // The line whose delay has run goes out even when Transmitting was cleared meanwhile.
    if (!writeLine())
        return;
    if (!m_state.Transmitting)
        endForReception(); // a reception has begun: no end character, no trailer, the rest stays unread
    else
        runLoop();
}

// Writes the line taken last (with the leader before a further program) and shows the
// progress. False when the write failed and the transmission has ended.
bool Transmission::writeLine()
{
    const QString &lineEnd = m_profile.SendLineEnd;
    qint64 bytes = 0;
    if (m_followOn) {
        emit statusChanged(StatusPanel::Activity, SendingData);
        m_state.ProgramEndSent = false;
        if (m_profile.Header > 0) {
            if (!write(m_profile.HeaderText + lineEnd))
                return false;
            bytes += m_profile.HeaderText.size() + lineEnd.size();
        }
    }
    if (!write(m_line + lineEnd))
        return false;
    bytes += m_line.size() + lineEnd.size();
    m_written.push_back({m_lineNumber, m_line, bytes});
    m_writtenBytes += bytes;
    while (m_written.size() > 1 && m_writtenBytes - m_written.front().bytes >= WrittenLinesKept) {
        m_writtenBytes -= m_written.front().bytes;
        m_written.pop_front();
    }
    if (endsProgramWhenSent(m_line))
        m_state.ProgramEndSent = true;
    const SendLineStream &program = *m_state.Program;
    const int position = progressPosition(program.progressIndex(), program.progressLast());
    if (position != m_progress) {
        m_progress = position;
        emit progressChanged(position);
    }
    return true;
}

void Transmission::endOfQueue()
{
    const QString &lineEnd = m_profile.SendLineEnd;
    const QString &endChar = m_profile.EndCharText;
    qint64 bytes = 0;
    if (!endChar.isEmpty()) {
        const QString text = m_profile.CheckEndProg ? endChar + lineEnd : endChar;
        if (!write(text))
            return;
        bytes += text.size();
    }
    if (m_profile.Trailer > 0) {
        if (!write(m_profile.TrailerText + lineEnd))
            return;
        bytes += m_profile.TrailerText.size() + lineEnd.size();
    }
    if (bytes > 0)
        m_written.push_back({-1, QString(), bytes});
    // The end is the machine's: it comes once the port has sent the last byte. The port
    // does not tell when, so look once a tick.
    stopLoop();
    m_phase = Phase::Draining;
    m_delayAlarm.armAt(m_port.clock().now() + 1);
}

void Transmission::checkDrained()
{
    if (m_port.isOutputDrained())
        finish();
    else
        m_delayAlarm.armAt(m_port.clock().now() + 1);
}

void Transmission::finish()
{
    stopLoop();
    if (m_state.Program)
        m_state.Program->close();
    m_written.clear();
    m_writtenBytes = 0;
    // A reception that began while the last bytes drained shows its own panels and holds
    // the send button; the machine has the whole program all the same.
    const bool showEnd = m_state.Transmitting;
    m_state.Transmitting = false;
    log(LogText::TransmitEnd);
    // What the machine has now, so that the views can tell when the program changes since.
    if (m_state.Program && !m_state.Program->path().isEmpty())
        SentProgramRecord(SentProgramRecord::fileFor(m_profile))
            .noteSent(m_state.Program->path(), QDateTime::currentDateTime());
    if (!showEnd)
        return;
    // The start countdown has long run out; its display's last tick must not cover the end.
    emit countdownRunningChanged(false);
    emit sendControlsEnabledChanged(true);
    emit statusChanged(StatusPanel::Mode, Transmit);
    emit statusChanged(StatusPanel::Activity, TransmitEnd);
    emit statusChanged(StatusPanel::Detail,
                       QStringLiteral(" ...   ") + (m_programName ? m_programName() : QString()));
    emit progressChanged(0);
}

bool Transmission::write(const QString &text)
{
    try {
        m_port.writeText(text);
        return true;
    } catch (const SerialPortError &error) {
        abortTransmission(m_port.isOpen() ? error.message() : PortClosedText);
        return false;
    }
}

// Ends a transmission that cannot go on, and says so: the machine has not got the whole
// program. The logbook names the last line that went out whole (`unsentBytes` written were
// thrown away) in a line of its own before the end, so that the operator can go on from
// there; the controls are usable again.
void Transmission::abortTransmission(const QString &reason, int unsentBytes)
{
    endEarly(reason, unsentBytes);
    emit statusChanged(StatusPanel::Mode, Transmit);
    emit statusChanged(StatusPanel::Activity, TransmitAborted);
    emit statusChanged(StatusPanel::Detail, reason);
    emit sendControlsEnabledChanged(true);
}

// What every early end does: the loop stops, the file closes, and the logbook names the last
// whole line (the last `unsentBytes` written did not go out) and the reason.
void Transmission::endEarly(const QString &reason, int unsentBytes)
{
    stopLoop();
    m_state.Transmitting = false;
    const QString lastLine = lastLineSent(unsentBytes);
    if (m_state.Program)
        m_state.Program->close();
    m_written.clear();
    m_writtenBytes = 0;
    if (!lastLine.isEmpty())
        log(QStringLiteral(" [T] Zuletzt gesendet: ") + lastLine);
    log(QStringLiteral(" [T] ") + TransmitAborted + QStringLiteral(": ") + reason);
    emit countdownRunningChanged(false);
}

// A send that cannot begin: the status bar says why, the send controls are free again.
void Transmission::refuseToStart(const QString &reason)
{
    emit statusChanged(StatusPanel::Mode, Transmit);
    emit statusChanged(StatusPanel::Activity, TransmitActivity);
    emit statusChanged(StatusPanel::Detail, reason);
    emit countdownRunningChanged(false);
    emit programNameCleared();
    emit sendControlsEnabledChanged(true);
}

void Transmission::stopForReception()
{
    if (!m_state.Transmitting)
        return;
    m_state.Transmitting = false;
    // A line waiting for its delay goes out first (delayReached); written bytes drain to the
    // normal end (finish). A prepared transmission, or one waiting for room, ends now.
    if (m_phase == Phase::WaitingForDelay || m_phase == Phase::Draining)
        return;
    endForReception();
}

// The end of a transmission that a reception cut short: one logbook line, as for the
// operator's stop, with the last line the machine got; the bytes written still go out.
void Transmission::endForReception()
{
    endEarly(QStringLiteral("Empfang"), 0);
    emit sendControlsEnabledChanged(true);
}

// " [T] Gesucht: <source folder>/<name>, <group folder>/<name>": where a program that was
// not found was looked for.
QString Transmission::searchedPaths(const QString &name) const
{
    QStringList paths;
    for (const QString &folder : {m_profile.SourcePath, m_profile.GroupPath})
        if (!folder.isEmpty())
            paths << QDir::toNativeSeparators(QDir(folder).filePath(name));
    const QString text =
        QStringLiteral(" [T] Gesucht: ") +
        (paths.isEmpty() ? QStringLiteral("kein Ordner eingestellt") : paths.join(QStringLiteral(", ")));
    return shortenedText(text, 200);
}

void Transmission::onPortClosed()
{
    const int dropped = m_port.outputDiscardedAtClose();
    if (m_phase == Phase::Draining && dropped == 0) {
        finish(); // every byte had gone out before the port closed
        return;
    }
    // Closing the port drops the transmit trigger: a prepared transmission would never start.
    if (isActive())
        abortTransmission(dropped > 0
                              ? PortClosedText + QStringLiteral(" (%1 Zeichen nicht gesendet)").arg(dropped)
                              : PortClosedText,
                          dropped);
}

// The last line whose bytes all left the port, when the last `unsentBytes` written did not:
// "Zeile 7 (N70)"; empty when no line of the file has gone out whole.
QString Transmission::lastLineSent(int unsentBytes) const
{
    qint64 unsent = unsentBytes;
    for (auto line = m_written.rbegin(); line != m_written.rend(); ++line) {
        if (unsent > 0) {
            unsent -= line->bytes; // thrown away, wholly or in part
            continue;
        }
        if (line->number > 0)
            return sentLineDescription(line->number, line->text);
    }
    return QString();
}

bool Transmission::stop()
{
    if (!isActive())
        return false;
    const int unsent = m_port.discardOutput();
    abortTransmission(StopReason, unsent);
    return true;
}

void Transmission::haltForClose()
{
    m_halted = true;
    // A line waiting for its delay or for room is not written any more; the transmission
    // stays marked as running, so the closing port reports the transmission cut off.
    if (m_phase == Phase::WaitingForDelay || m_phase == Phase::WaitingForRoom)
        stopLoop();
}

void Transmission::showCountdown()
{
    const TickClock &clock = m_port.clock();
    emit statusChanged(StatusPanel::Mode, QString::number(secondsLeft(m_state.StartCountdown, clock)));
    if (!isExpired(m_state.StartCountdown, clock))
        return;
    emit countdownRunningChanged(false);
    emit statusChanged(StatusPanel::Mode, QStringLiteral("0"));
    emit statusChanged(StatusPanel::Mode, Transmit);
    emit statusChanged(StatusPanel::Activity, TransmitActivity);
}

int Transmission::progressPosition(qint64 index, qint64 last)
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
