#pragma once

#include "transfer/ProgramRestart.h"
#include "transfer/SendState.h"
#include "transfer/SerialPort.h"
#include "transfer/StatusPanel.h"
#include "transfer/TickClock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

struct MachineProfile;

// Sending a program to the machine: the preparation of the program file and the paced
// transmission of its lines over the serial port. The file is read while it is sent
// (SendLineStream), so a program of any size goes out with the same memory.
//
// The transmission is a state machine on the event loop, never a loop that pumps events:
// the transmit trigger starts it, the tick alarm ends each line delay, a short poll waits
// for room in the output buffer. With line delay 0 the lines go out one after the other
// until half the output buffer is in use: the pace is then the line's and the machine's
// handshake's. Between these events the window and the reception run as usual. Orders that
// hold:
// - a reception start (stopForReception) ends it: the line whose delay runs still goes out
//   (with its leader), then the transmission stops without end character or trailer, with
//   a logbook line that names the last line sent; bytes already written drain to their end;
// - the end ("Ende der Übertragung", the controls usable again) comes only once the port has
//   sent every byte: while the machine holds the handshake the transmission goes on;
// - stop() (the operator) ends it at once and throws away what the port still holds;
// - haltForClose() (the window closing) writes nothing more; the bytes written go out
//   while the window waits for the port to drain;
// - a port that closes under a prepared or running transmission ends it with a report,
//   with the count of the bytes it dropped;
// - an early end (stop, the port lost) names in the logbook the last line the machine got
//   whole, so that the operator can go on from there ("Senden ab Zeile").
//
// What the window shows is asked for through the signals, named after the window's
// operations; logbook lines are written here.
class Transmission : public QObject
{
    Q_OBJECT
public:
    // `transmitTrigger` is the window's handle of the timer trigger that starts the send
    // loop; it is read at every preparation, since a reopened port gives a new handle.
    Transmission(MachineProfile &profile, SerialPort &port, const SerialPort::TriggerHandle &transmitTrigger,
                 QObject *parent = nullptr);

    SendState &state() { return m_state; }
    const SendState &state() const { return m_state; }

    // The name of the program last received, shown after a transmission ends.
    void setProgramNameSource(std::function<QString()> source) { m_programName = std::move(source); }

    // The user's send command, first half: false, with its report, when the editor's file
    // `editorFileName` does not exist. The window then saves and closes the editor.
    bool checkSendCommandFile(const QString &editorFileName);
    // Second half: the start countdown, the controls locked, the preparation of the file
    // and the "Verzögerung beim Start" report. From `fromLine` on, after the program's head
    // ("Senden ab Zeile").
    void startSendCommand(const QString &editorFileName, qint64 fromLine = 1);
    // The same from a restart line on ("Senden ab Satz"): the restart's header goes out
    // after the program's head, and the logbook names the restart block and the header.
    void startRestartCommand(const QString &editorFileName, const ProgramRestart &restart);

    // Prepares the file `name` (a bare file name, looked up in the source folder, then the
    // group folder) and arms the transmit trigger with the start delay. Also the answer to a
    // machine's program request. True when a transmission is armed. The file is read while
    // it is sent; `fromLine` is the file line to go on with after the program's head, and
    // `afterHead` lines are sent between the two.
    bool prepareSend(const QString &name, qint64 fromLine = 1,
                     SendFileScope scope = SendFileScope::FollowLinks, const QStringList &afterHead = {});

    // The transmit trigger has fired: the send loop starts.
    void transmitTriggerFired();
    // The countdown display's tick (every second while it runs): shows the seconds left of
    // the start countdown.
    void showCountdown();
    // Restarts the wait before the next line (a reception does this on every line it
    // completes); a running delay then ends at the new time, and the countdown display runs
    // while the start countdown of a send still does.
    void startPacingCountdown(qint32 ticks);
    // A reception has begun: the transmission ends after the line whose delay runs (see
    // above), and says so in the logbook once.
    void stopForReception();
    // The operator's stop: a transmission prepared or running ends at once, without end
    // character or trailer; what the port holds unsent is thrown away. False when there was
    // none to stop.
    bool stop();
    // The window is closing: nothing more is written and no new transmission starts; the
    // bytes already written drain, and the closing port ends the transmission.
    void haltForClose();

    // The send loop runs or waits for the port to drain.
    bool isRunning() const { return m_phase != Phase::Idle; }
    // A transmission is prepared (start delay), running, or waiting for its last bytes.
    bool isActive() const { return m_state.Transmitting || m_phase != Phase::Idle; }

    // The progress bar position for the line at `index` of a queue ending at `last` (or the
    // bytes read up to a line of a long file and the file's size): index ÷ last × 100
    // rounded to the nearest whole number, a half to the even one; 100 when the queue is one
    // line.
    static int progressPosition(qint64 index, qint64 last);

signals:
    void statusChanged(StatusPanel panel, const QString &text);
    void progressChanged(int position);
    // The countdown display starts or stops (its own timer follows).
    void countdownRunningChanged(bool on);
    void sendControlsEnabledChanged(bool enabled); // the send button and the machine list together
    void sendEnabledChanged(bool enabled);
    void programNameCleared(); // the name field of the tool bar
    // Something the operator must read: the file to send cannot be read.
    void errorOccurred(const QString &message);

private:
    enum class Phase { Idle, WaitingForRoom, WaitingForDelay, Draining };

    void log(const QString &text);
    // The user's send command's second half; true when the transmission is armed.
    bool startSend(const QString &editorFileName, qint64 fromLine, const QStringList &afterHead);
    void stopLoop();
    void runLoop();
    bool writeLine();
    void delayReached();
    void roomPoll();
    void endOfQueue();
    void checkDrained();
    void finish();
    bool write(const QString &text);
    void abortTransmission(const QString &reason, int unsentBytes = 0);
    void endForReception();
    void endEarly(const QString &reason, int unsentBytes);
    void refuseToStart(const QString &reason);
    void onPortClosed();
    QString lastLineSent(int unsentBytes) const;
    QString searchedPaths(const QString &name) const;

    MachineProfile &m_profile;
    SerialPort &m_port;
    const SerialPort::TriggerHandle &m_transmitTrigger;
    std::function<QString()> m_programName;
    SendState m_state;

    Phase m_phase = Phase::Idle;
    QString m_line;          // the line waiting for its delay
    qint64 m_lineNumber = 0; // its line in the file
    bool m_followOn = false; // that line starts a further program
    int m_progress = -1;     // the progress position shown last

    // The lines written last, as many as the port and the driver can still hold: when a
    // transmission ends early, the bytes thrown away tell which line the machine got last.
    struct WrittenLine
    {
        qint64 number; // in the file; 0 for an inserted name line, -1 for the end character
        QString text;
        qint64 bytes;
    };
    std::deque<WrittenLine> m_written;
    qint64 m_writtenBytes = 0;
    bool m_halted = false;  // the window is closing
    TickAlarm m_delayAlarm; // the line delay, and the tick by tick look at the draining port
    QTimer m_roomPoll;
    QTimer m_countdownDisplay; // every second while the start countdown is shown
};
