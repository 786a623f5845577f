// The window's side of the transfer session: what the session reports goes to the status
// bar, the progress bar, the port indicator and the send controls; the send and stop
// commands and the interface dialog go to the session.

#include "app/MainWindow.h"

#include "app/PortIndicator.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ApplicationError.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "platform/ServiceInstance.h"
#include "transfer/MachineFleet.h"
#include "transfer/ProgramRestart.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/SendPreparation.h"
#include "transfer/TransferSession.h"
#include "transfer/Transmission.h"
#include "transfer/Workshop.h"
#include "transfer/gui/RestartHeaderDialog.h"
#include "transfer/gui/SerialSettingsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <limits>

void MainWindow::connectSession()
{
    // The session shown reports to the window; the others report to nobody but the
    // overview, except for the errors, which every session reports (see watchSession).
    connect(m_session, &TransferSession::statusChanged, this, &MainWindow::showStatus);
    connect(m_session, &TransferSession::progressChanged, m_progressBar, &QProgressBar::setValue);
    connect(m_session, &TransferSession::progressChanged, this, &MainWindow::showSendProgress);
    connect(m_session, &TransferSession::sendEnabledChanged, m_sendButton, &QWidget::setEnabled);
    connect(m_session, &TransferSession::machineChoiceEnabledChanged, this, &MainWindow::enableMachineChoice);
    connect(m_session, &TransferSession::programNameCleared, m_programNameEdit, &QLineEdit::clear);
    connect(m_session, &TransferSession::lineStateChanged, this, &MainWindow::showLineState);
    connect(m_session, &TransferSession::portChecked, this, [this] { setSendPicture(0); });
    connect(m_session, &TransferSession::portClosed, this, [this] { setSendPicture(0); });
    connect(m_session, &TransferSession::portFailed, this, &MainWindow::reportPortFailure);
}

// Esc anywhere in the main window, unless the focused control uses it itself.
void MainWindow::createStopShortcut()
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("stopShortcut"));
    connect(escape, &QShortcut::activated, this, &MainWindow::stopSending);
}

// The window begins to show `session`: its reports come here from now on, and what it
// reported last is shown at once (a machine switch in the middle of its transfer).
void MainWindow::attachSession(TransferSession *session)
{
    if (session == m_session)
        return;
    disconnect(m_session, nullptr, this, nullptr);
    disconnect(m_session, nullptr, m_progressBar, nullptr);
    disconnect(m_session, nullptr, m_sendButton, nullptr);
    disconnect(m_session, nullptr, m_programNameEdit, nullptr);
    m_session = session;
    connectSession();
    m_progressBar->setValue(session->progress());
    showSendProgress();
    m_sendButton->setEnabled(session->isSendEnabled());
    enableMachineChoice(session->isMachineChoiceEnabled());
    showLineState(session->lineState(), session->lineMessage());
}

// The port of the machine shown cannot be opened: said once per cause. A port the service
// serves is no failure: the indicator says so, without a message box.
void MainWindow::reportPortFailure(const QString &message)
{
    if (m_session->lineState() == LineState::Service)
        return;
    reportError(QString(), message);
}

// While a transfer needs the port as it is, neither the machine nor its line may change.
void MainWindow::enableMachineChoice(bool enabled)
{
    // An always-on machine goes on with its transfer while the window shows another one.
    m_machineCombo->setEnabled(enabled || !m_workshop->showsOwnSession());
    m_defineMachineAction->setEnabled(enabled);
    m_serialSettingsAction->setEnabled(enabled);
}

void MainWindow::showSendProgress()
{
    const QString text = m_session->sendProgressText();
    const bool running = !text.isEmpty();
    m_progressBar->setFormat(text);
    m_progressBar->setTextVisible(!text.isEmpty());
    if (running && !m_sendProgressRefresh.isActive())
        m_sendProgressRefresh.start();
    else if (!running)
        m_sendProgressRefresh.stop();
}

void MainWindow::showLineState(LineState state, const QString &message)
{
    const SerialPort &port = m_session->port();
    m_portIndicator->showLine(port.comNumber(), port.deviceName(), state, message);
}

// The send button, "Stanzen    F1" and the hot key F1: the program in the editor is saved,
// the editor closed, and the file of that name is sent from the machine's folders.
void MainWindow::sendProgram()
{
    sendProgramFrom(1);
}

// The send from a file line on (after the program's head, "Senden ab Zeile …"), or the
// whole program with 1.
void MainWindow::sendProgramFrom(qint64 fromLine)
{
    const QString fileName = fileToSend();
    if (fileName.isEmpty())
        return;
    closeProgram();
    m_session->send(fileName, fromLine);
    setSendPicture(0);
}

QString MainWindow::fileToSend()
{
    if (m_workshop->isClosing())
        return QString(); // the program is ending: nothing new goes out
    // The service serves this machine's port: the window cannot send through it. Said in full
    // (a status panel would cut it), and the program stays in the editor.
    if (m_session->lineState() == LineState::Service) {
        const QString message =
            ServiceInstance::servedPortMessage(m_session->port().comNumber(), ServiceInstance::runningPid());
        showStatus(StatusPanel::Activity, QStringLiteral("Schnittstelle vom Dienst bedient"));
        showStatus(StatusPanel::Detail, message);
        MessageBox::information(this, message);
        setSendPicture(0);
        return QString();
    }
    QString fileName = m_editor->fileName();
    // With no program in the editor, the program the name fields name goes out straight from
    // its folder, read while it is sent: a CAM program too large for the editor is sent so.
    if (fileName.isEmpty() && !m_programNameEdit->text().trimmed().isEmpty())
        fileName = locateSendFile(profile(), QFileInfo(m_files->NamedFile).fileName());
    if (!m_session->checkSendFile(fileName)) {
        setSendPicture(0);
        return QString();
    }
    // A program whose edits cannot be written stays in the editor and is not sent: the
    // machine would get the old text, and the closing would drop the edits.
    if (!currentFile().isEmpty() && !saveFile(currentFile()))
        return QString();
    return fileName;
}

// "Senden ab Zeile …": goes on with a program whose send ended early, from the line the
// logbook names (or any other); the program's head goes out first as for the whole program.
void MainWindow::sendFromLine()
{
    if (m_session->refuseSendWhileSending())
        return;
    bool ok = false;
    const int line = QInputDialog::getInt(this, QStringLiteral("Senden ab Zeile"),
                                          QStringLiteral("Zeile der Datei, ab der gesendet wird:"), 1, 1,
                                          std::numeric_limits<int>::max(), 1, &ok);
    if (!ok)
        return;
    setSendPicture(0);
    sendProgramFrom(line);
}

// "Senden ab Satz …": restarts a program at a block named by its number or a text. The
// header that brings the machine into the program's state there is shown to the operator,
// who may change it, and goes out after the program's head, before the block.
void MainWindow::sendFromBlock()
{
    if (m_session->refuseSendWhileSending())
        return;
    bool ok = false;
    const QString point =
        QInputDialog::getText(
            this, QStringLiteral("Senden ab Satz"),
            QStringLiteral("Satznummer (z. B. N120) oder Text der Zeile, ab der neu gestartet wird:"),
            QLineEdit::Normal, QString(), &ok)
            .trimmed();
    if (!ok || point.isEmpty())
        return;
    setSendPicture(0);
    const QString fileName = fileToSend();
    if (fileName.isEmpty())
        return;
    // The restart is looked for in the file that goes out: the one of that name in the
    // machine's folders.
    const QString path = locateSendFile(profile(), QFileInfo(fileName).fileName());
    if (path.isEmpty()) {
        MessageBox::information(
            this, QStringLiteral("Die Datei %1 ist in den Ordnern der Maschine nicht zu finden.")
                      .arg(QFileInfo(fileName).fileName()));
        return;
    }
    ProgramRestart restart = findProgramRestartInFile(path, point);
    if (restart.result != ProgramRestart::Result::Found) {
        MessageBox::information(this, restart.message());
        return;
    }
    RestartHeaderDialog dialog(restart, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    restart.header = dialog.headerLines();
    // A transfer began while the dialog was open (a machine's request, F1): it is not cut off.
    if (m_session->refuseSendWhileSending())
        return;
    closeProgram();
    m_session->sendRestart(fileName, restart);
    setSendPicture(0);
}

void MainWindow::sendProgramUnlessSending()
{
    if (m_session->refuseSendWhileSending())
        return;
    setSendPicture(0);
    sendProgram();
}

// A transmission is stopped at once, without the end of the program. With none running,
// the status bar and the editor are emptied (unsaved edits are asked about first; a cancel
// leaves everything as it was). A reception goes on either way.
void MainWindow::stopOrClear()
{
    if (m_session->stop())
        return;
    if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled)
        return;
    for (int panel = 0; panel < 3; ++panel)
        showStatus(StatusPanel(panel), QString());
    closeProgram();
}

// Esc would otherwise drop the program in the editor unsaved; it stops a send only.
void MainWindow::stopSending()
{
    m_session->stop();
}

// Refused while a transmission or reception runs: closing the port would cut it off.
void MainWindow::editSerialSettings()
{
    setSendPicture(0);
    const QString what = QStringLiteral("Schnittstelle einstellen");
    if (m_session->refuseWhileTransferring(what))
        return;
    // The dialog starts from the stored values (the values in use when the last ones could
    // not be stored) and edits a copy; the profile takes it over at OK.
    m_serialSettingsDialog->setProfile(m_workshop->serialSettingsToEdit());
    if (m_serialSettingsDialog->exec() != QDialog::Accepted)
        return;
    // A transfer began while the dialog was open (a machine's request, F1): the dialog's
    // values are dropped, the line stays as it is.
    if (m_session->refuseWhileTransferring(what))
        return;
    m_workshop->applySerialSettings(m_serialSettingsDialog->profile());
}

// Receptions that a crash or a power cut interrupted are stored at start; one message tells
// where, once the window is up.
void MainWindow::rescueInterruptedReceptions()
{
    const QList<RescuedReception> rescued = m_workshop->rescueInterruptedReceptions();
    if (rescued.isEmpty())
        return;
    const QString message = rescuedReceptionsMessage(rescued);
    QTimer::singleShot(0, this, [this, message] { MessageBox::information(this, message); });
}

void MainWindow::saveReceptionJournal()
{
    m_workshop->flushJournals();
}
