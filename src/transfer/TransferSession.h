#pragma once

#include "library/MachineProfile.h"
#include "transfer/Reception.h"
#include "transfer/SendProgressMeter.h"
#include "transfer/SerialPort.h"
#include "transfer/SerialProblem.h"
#include "transfer/StatusPanel.h"
#include "transfer/TickClock.h"

#include <QObject>

#include <array>
#include <memory>

class SendLineStream;
class ReceptionJournal;
class Transmission;
struct ProgramRestart;
struct RescuedReception;

// The serial line of one machine and everything that runs on it: the port watch that opens
// the port, its six triggers, the reception with its journal, the answer to a program
// request and the paced transmission. It knows nothing of windows: what happened goes out
// through the signals, and a window (or a test) shows it.
//
// A received byte takes this path: the port's direct input handlers (onCharactersAvailable,
// onDataTrigger) hand it to the Reception, which assembles lines, keeps them in the journal
// and, when the receive countdown (a timer trigger of the port) runs down, stores the program
// in the machine's folders or answers the request through this session's Transmission.
class TransferSession : public QObject, private ReceptionHost
{
    Q_OBJECT
public:
    // `profile` is the current machine's, owned by the caller and read at every transfer;
    // `clock` counts the serial ticks (tests give a virtual one).
    explicit TransferSession(MachineProfile &profile, const TickClock &clock = TickClock::system(),
                             QObject *parent = nullptr);
    ~TransferSession() override;

    // The machine's settings the session reads.
    const MachineProfile &profile() const { return m_profile; }
    SerialPort &port() { return m_port; }
    const SerialPort &port() const { return m_port; }
    Transmission &transmission() { return *m_transmission; }
    const ReceptionState &reception() const { return m_reception->state(); }
    ReceptionJournal &journal() { return *m_journal; }

    // The trigger handles of the open port; 0 while it is closed.
    SerialPort::TriggerHandle startCharTrigger() const { return m_startCharTrigger; }
    SerialPort::TriggerHandle transmitTrigger() const { return m_transmitTrigger; }
    // All six: NUL, CR, LF, start character, transmit countdown, receive countdown.
    QList<SerialPort::TriggerHandle> triggers() const
    {
        return {m_nulTrigger,       m_crTrigger,       m_lfTrigger,
                m_startCharTrigger, m_transmitTrigger, m_receiveTrigger};
    }

    // What the session last reported, for a window that begins to show it (a machine switch)
    // and for the overview of all machines.
    LineState lineState() const { return m_lineState; }
    QString lineMessage() const { return m_lineMessage; }
    QString statusText(StatusPanel panel) const { return m_statusTexts.at(std::size_t(panel)); }
    int progress() const { return m_progress; }
    bool isSendEnabled() const { return m_sendEnabled; }
    bool isMachineChoiceEnabled() const { return m_machineChoiceEnabled; }

    // A transmission is prepared, running or draining.
    bool isSending() const;
    // How far the program going out is ("120 von 480 Zeilen · 25 % · 3,1 kB – noch 3:00"), the
    // time left at the pace so far; empty while no line of a program has gone out.
    QString sendProgressText() const;
    // A transmission or a reception runs: the port must stay as it is.
    bool isTransferring() const;
    // True, with a status text that says why, when `what` (a machine switch, the interface)
    // must wait for a running transmission or reception.
    bool refuseWhileTransferring(const QString &what);
    // True, with "Übertragung läuft" in the status bar, while a transmission runs.
    bool refuseSendWhileSending();

    // The profile's line settings go to the port (closed) and the port watch starts: it opens
    // the port now if it can, otherwise as soon as the device is there.
    void start();
    // Looks at the port at once instead of at the port watch's first tick (a second later).
    void checkPortNow() { checkPort(); }
    // After a machine switch: triggers off, port closed, the machine's ComPort group read
    // again and applied; the port watch reopens the port. A group that cannot be read keeps
    // the port closed and unwatched.
    void reloadPortSettings();
    // The interface dialog has stored new line settings: the port closes and reopens with them.
    void applyNewLineSettings();
    // The start character of the profile has changed: its trigger follows.
    void startCharChanged();

    // The operator's send command, first half: false (with its report) when the editor's
    // file does not exist. Second half: the countdown and the preparation of the file, sent
    // from its line `fromLine` on after the program's head ("Senden ab Zeile").
    bool checkSendFile(const QString &editorFileName);
    void send(const QString &editorFileName, qint64 fromLine = 1);
    // The same from a restart line on, with the restart's header after the program's head
    // ("Senden ab Satz").
    void sendRestart(const QString &editorFileName, const ProgramRestart &restart);
    // The operator's stop: a transmission ends at once. False when none ran.
    bool stop();

    // The program ends: nothing more is written (what was written still drains).
    void haltForClose();
    // A running reception is cut off: stored as incomplete, with `reason` in the logbook; a
    // program that could not be stored where it belonged is reported when `reportFailure`.
    void endReceptionCutOff(const QString &reason, bool reportFailure);
    // Port watch off, triggers off, port closed.
    void closePort();
    // The port stays closed because it must not be used (another machine has it): the line
    // shows Busy with `reason`, until the next start or machine switch.
    void holdClosed(const QString &reason);

    // Receptions a crash interrupted, stored now (at start).
    QList<RescuedReception> rescueInterruptedReceptions();
    // The journal goes to the disk now, whatever ends the session next.
    void flushJournal();

signals:
    // One of the three status panels shows `text`.
    void statusChanged(StatusPanel panel, const QString &text);
    void progressChanged(int percent);
    // What arrived outside a reception says about the line's settings (see ReceptionHost).
    void lineHintFound(const QString &hint);
    // The send command may be given (or not).
    void sendEnabledChanged(bool enabled);
    // The machine, its definition and the line settings may be changed (or not, while a
    // transfer needs the port as it is).
    void machineChoiceEnabledChanged(bool enabled);
    // The program of the name field has gone to the send queue (or the send failed).
    void programNameCleared();
    // The line's state, for the port indicator; `message` says what is wrong, if anything.
    void lineStateChanged(LineState state, const QString &message);
    // The port watch has looked at the port, or the port has closed.
    void portChecked();
    void portClosed();
    // Something the operator must read (a message box in the window).
    void errorOccurred(const QString &message);
    // The port cannot be opened; told once per cause. The port watch keeps trying.
    void portFailed(const QString &message);

private:
    // ReceptionHost: the reception's requests, done directly on the port and the transmission.
    void showStatus(StatusPanel panel, const QString &text) override;
    void armReceiveCountdown(int ticks) override;
    void armQuietCountdown(int ticks) override;
    void stopTransmission() override;
    void restartPacingCountdown(int ticks) override;
    void setSendEnabled(bool enabled) override;
    void setSendControlsEnabled(bool enabled) override;
    void answerRequest(const QString &fileName) override;
    void lockMachineChoice(bool locked) override;
    void reportError(const QString &message) override;
    void reportLineHint(const QString &hint) override { emit lineHintFound(hint); }

    void setPortLineSettings();
    void applyPortSettings();
    void registerTriggers();
    void removeTriggers();
    void checkPort();
    void onPortOpened();
    void onPortClosed();
    void onCharactersAvailable(int count);
    void onDataTrigger(SerialPort::TriggerHandle handle);
    void onTimerTrigger(SerialPort::TriggerHandle handle);
    void reportPortFailure(const QString &message);
    void showLineProblem(const SerialProblem &problem);

    void rememberReports();

    MachineProfile &m_profile;
    SerialPort m_port;
    // The last reports (see lineState()).
    LineState m_lineState = LineState::Closed;
    QString m_lineMessage;
    std::array<QString, 3> m_statusTexts;
    int m_progress = 0;
    // Metered anew for each program sent; asked by the window and by the overview alike.
    mutable SendProgressMeter m_sendProgress;
    mutable const SendLineStream *m_meteredProgram = nullptr;
    bool m_sendEnabled = true;
    bool m_machineChoiceEnabled = true;
    // The six trigger handles: valid while the port is open, 0 otherwise.
    SerialPort::TriggerHandle m_nulTrigger = 0;
    SerialPort::TriggerHandle m_crTrigger = 0;
    SerialPort::TriggerHandle m_lfTrigger = 0;
    SerialPort::TriggerHandle m_startCharTrigger = 0;
    SerialPort::TriggerHandle m_transmitTrigger = 0;
    SerialPort::TriggerHandle m_receiveTrigger = 0;
    // Every second while on: opens the port as soon as it can be opened, then stops.
    TickAlarm m_portWatch;
    static constexpr int PortWatchTicks = 18; // about a second
    bool m_watchingPort = false;
    // The port watch looks again and again until the port is open.
    void watchPort();
    void stopWatchingPort();
    // The failure of opening last reported, so that a held port is reported once.
    QString m_reportedPortFailure;
    bool m_portFailureShowing = false;
    // The reason no reception can begin last written to the logbook.
    QString m_toldSilence;

    Transmission *m_transmission = nullptr;
    std::unique_ptr<Reception> m_reception;
    // Declared after the reception, so that it goes first: it reads the received lines to the end.
    std::unique_ptr<ReceptionJournal> m_journal;
};
