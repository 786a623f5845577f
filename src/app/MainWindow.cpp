#include "app/MainWindow.h"

#include "app/AboutDialog.h"
#include "app/ElidedLabel.h"
#include "app/MachineListInput.h"
#include "app/SendButtonPictures.h"
#include "app/WindowStateStore.h"
#include "editing/gui/FindDialog.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "editing/gui/ReplaceDialog.h"
#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "platform/gui/GlobalHotKeys.h"
#include "selection/gui/FolderChooser.h"
#include "selection/gui/ProgramFileChooser.h"
#include "transfer/MachineFleet.h"
#include "transfer/SessionsEnd.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/SerialSettingsDialog.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

MainWindow::MainWindow(QWidget *parent, const TickClock &clock) : QMainWindow(parent)
{
    // Errors that no handler catches (store and file errors) are shown in a message box.
    MessageBox::installApplicationErrorHandler(this);
    // A logbook that cannot be written is told once, in the status bar; its lines wait.
    setLogbookProblemObserver([this](const QString &message) { showStatus(StatusPanel::Detail, message); });

    m_sendPictures = {sendButtonPicture(0), sendButtonPicture(1)};
    m_statusRefresh.setSingleShot(true);
    m_hotKeys = new GlobalHotKeys(this);
    m_ownSession = new TransferSession(m_profile, clock, this);
    m_ownSession->setObjectName(QStringLiteral("session"));
    m_session = m_ownSession;
    watchSession(m_ownSession, QString());
    m_fleet = new MachineFleet(clock, this);
    m_fleet->setObjectName(QStringLiteral("fleet"));
    connect(m_fleet, &MachineFleet::machineServed, this,
            [this](const QString &machine) { watchSession(m_fleet->session(machine), machine); });
    m_closeWait = new TickAlarm(clock, this);
    connect(m_closeWait, &TickAlarm::reached, this, &MainWindow::onCloseWaitTick);

    buildLayout();
    buildMainMenu();
    connectHandlers();
    createProgramFiles();
    connectSession();
    createStopShortcut();

    loadStartupMachine();
    restoreWindowState();
    createDialogs();
    rescueInterruptedReceptions();
}

MainWindow::~MainWindow()
{
    setLogbookProblemObserver({});
    // The event loop ended while the close waited for the output (the session ends, the
    // application quits): the close sequence ends here, dropping and counting what is left.
    if (m_closeStage == CloseStage::Draining) {
        finishClose();
        storeWindowState();
    }
}

// The start sequence: loads the current machine and prepares the port.
void MainWindow::loadStartupMachine()
{
    // 1-3
    m_profile.MachineName = QStringLiteral("Standard");
    setWindowTitle(QStringLiteral("Wendrix"));
    setSendPicture(0);

    // 4. First run: only the key of "Standard" is looked at.
    // A store that cannot be written (a read-only or full configuration folder) is told once.
    QString writeError;
    if (!profileKeyExists(SettingsRoot::User, optionsKeyPath(QStringLiteral("Standard")))) {
        setProfileDefaults(m_profile, QStringLiteral("Standard"));
        writeStartupMachine(m_profile, SettingsRoot::User, StartupKeyPath, &writeError);
        writeOptionsGroup(m_profile, SettingsRoot::User, optionsKeyPath(QStringLiteral("Standard")));
        writeComPortGroup(m_profile, SettingsRoot::User, comPortKeyPath(QStringLiteral("Standard")));
    }

    // 5-8. The machine list and the machine used last (in its stored spelling), which is
    // written back.
    m_machineList->setMachines(readMachineList(SettingsRoot::User));
    readStartupMachineName(m_profile);
    m_machineList->setText(m_profile.MachineName);
    if (writeError.isEmpty())
        writeStartupMachine(m_profile, SettingsRoot::User, StartupKeyPath, &writeError);
    reportUnsavedSettings(writeError);

    // 9-11. A failed read is shown, and the start goes on so that the window stays usable;
    // the values not read keep what they had.
    try {
        readOptionsGroup(m_profile, SettingsRoot::User, optionsKeyPath(m_profile.MachineName));
    } catch (const SettingsError &error) {
        showApplicationError(error.message());
    }
    computeDerivedValues(m_profile);
    try {
        readComPortGroup(m_profile, SettingsRoot::User, comPortKeyPath(m_profile.MachineName));
    } catch (const SettingsError &error) {
        showApplicationError(error.message());
    }

    // 12-13. The always-on machines are served from now on. The port of the machine shown
    // gets its settings; the port watch opens it once it exists.
    const QStringList refusals = m_fleet->serveAlwaysOnMachines();
    startShownMachine();
    if (!refusals.isEmpty())
        showApplicationError(refusals.join(QLatin1Char('\n')));

    // 14. The received lines and the send queue are members, empty from the start.

    // 15. A key that cannot be grabbed is not reported; F2 still works as the menu shortcut.
    m_hotKeys->registerHotKey(Qt::Key_F1);
    m_hotKeys->registerHotKey(Qt::Key_F2);

    // 16. No logbook line at start.
    showStatus(StatusPanel::Activity, QStringLiteral("Protokoll gestartet"));
    showStatus(StatusPanel::Detail, QString());
}

// The dialogs live from start to end; their areas fill them when they are shown.
void MainWindow::createDialogs()
{
    m_fileChooser = new ProgramFileChooser(this);
    m_renumberSettingsDialog = new RenumberSettingsDialog(this);
    m_replaceDialog = new ReplaceDialog(this);
    m_findDialog = new FindDialog(this);
    m_transferSettingsDialog = new TransferSettingsDialog(this);
    m_serialSettingsDialog =
        new SerialSettingsDialog(m_ownSession->port(), this); // the port that lives as long as the window
    m_folderChooser = new FolderChooser(this);
    m_aboutDialog = new AboutDialog(this);
    connectSettingsDialogs();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivated();
}

void MainWindow::onActivated()
{
    m_explorerFolder = m_profile.SourcePath;
    applyEditorOptions();
    m_useSimpleBrowser = m_simpleBrowserAction->isChecked();
    setSendPicture(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    prepareClose(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    storeWindowState();
    event->accept();
    m_closePathRun = true;
    // Closed by the system: the program ends even if some other window is still open.
    if (!m_closeReason.isEmpty())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void MainWindow::closeForShutdown(const QString &reason)
{
    if (m_closePathRun)
        return;
    m_closeReason = reason;
    // A dialog over the window runs an event loop of its own and would hold the end up.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible() || !widget->isModal())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        else
            widget->close();
    }
    close();
}

// The close sequence: unsaved edits are asked about first (a cancel keeps the window); a
// running transmission writes nothing more; bytes the port still holds get the time they
// need at the line's speed and two seconds more to reach the machine, while the window stays
// usable; then the port is closed (dropping and reporting what is left) and the logbook gets
// its last line. Until that wait is over the window stays open.
void MainWindow::prepareClose(bool &canClose)
{
    canClose = m_closeStage == CloseStage::Closed;
    if (m_closeStage != CloseStage::Open)
        return; // waiting for the output already, or closed
    // Closed by the system: the reception is safe before anything may wait for the user.
    if (!m_closeReason.isEmpty()) {
        for (TransferSession *session : sessions())
            session->endReceptionCutOff(m_closeReason, false);
        // Nobody may be there to answer a question: the edits are kept beside the program.
        QString error;
        const QString kept = m_files->keepEditsAside(&error);
        if (!kept.isEmpty())
            appendToLogbook(
                m_profile.LogbookFile,
                logbookLine(QStringLiteral(" [A] Ungesicherte Änderungen gespeichert als ") + kept));
        else if (!error.isEmpty())
            appendToLogbook(m_profile.LogbookFile,
                            logbookLine(QStringLiteral(" [A] Ungesicherte Änderungen verloren: ") + error));
    } else if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled) {
        return;
    }
    const QList<TransferSession *> all = sessions();
    SessionsEnd::halt(all, QStringLiteral("Programm geschlossen"));
    const int drainMs = SessionsEnd::longestDrainMs(all);
    if (drainMs >= 0) {
        m_closeStage = CloseStage::Draining;
        constexpr int ReserveMs = 2000;
        const qint32 now = m_session->port().clock().now();
        m_closeDeadline = now + (drainMs + ReserveMs) / TickClock::TickMilliseconds + 1;
        showStatus(StatusPanel::Activity, QStringLiteral("Programm wird beendet"));
        showStatus(StatusPanel::Detail,
                   QStringLiteral("Warte auf die Ausgabe: %1 Zeichen noch nicht gesendet")
                       .arg(SessionsEnd::pendingOutput(all)));
        m_closeWait->armAt(now + 1);
        return;
    }
    finishClose();
    canClose = true;
}

void MainWindow::onCloseWaitTick()
{
    const qint32 now = m_session->port().clock().now();
    if (!SessionsEnd::isDrained(sessions()) && !tickReached(now, m_closeDeadline)) {
        m_closeWait->armAt(now + 1);
        return;
    }
    finishClose();
    close();
}

void MainWindow::finishClose()
{
    m_closeStage = CloseStage::Closed;
    m_closeWait->disarm();
    SessionsEnd::close(sessions());
}

void MainWindow::restoreWindowState()
{
    MainStore::restoreState(*this);
    MainStore::restoreOptions(*this);
    // The list shows the machine whose settings are in use, whatever text was stored.
    m_machineList->setText(m_profile.MachineName);
}

void MainWindow::storeWindowState()
{
    // A name typed but refused is not the machine in use: the machine is stored.
    m_machineList->setText(m_profile.MachineName);
    MainStore::storeState(*this);
    MainStore::storeOptions(*this);
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::showAbout()
{
    m_aboutDialog->exec();
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

// The hot keys act whichever program has the focus, so edits are never saved by them
// without a question: Ja saves and goes on, Nein goes on with the program as stored.
void MainWindow::onHotKey(int keyCode)
{
    if (keyCode != Qt::Key_F1 && keyCode != Qt::Key_F2)
        return;
    // F2 in another window of the program (the file selection window renames with it) is
    // that window's key, not the renumbering: the grab took it from the window, it goes back.
    if (QWidget *active = QApplication::activeWindow(); keyCode == Qt::Key_F2 && active && active != this) {
        if (QWidget *target = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, keyCode, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, keyCode, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
        return;
    }
    if (keyCode == Qt::Key_F1 && m_session->refuseSendWhileSending())
        return; // no question about edits either: the key may just be repeating
    const ProgramFiles::EditsOutcome edits = m_files->askToSaveEdits();
    if (edits == ProgramFiles::EditsOutcome::Cancelled)
        return;
    if (keyCode == Qt::Key_F2) {
        renumberShownProgram(edits == ProgramFiles::EditsOutcome::Dropped);
        return;
    }
    // The send saves the editor's text first: without the edits it is the stored text.
    if (edits == ProgramFiles::EditsOutcome::Dropped)
        openProgram(currentFile());
    sendProgramUnlessSending();
}

void MainWindow::showStatus(StatusPanel panel, const QString &text)
{
    m_statusTexts.at(std::size_t(panel)) = text;
    if (m_statusRefresh.isActive())
        return;
    if (!m_sinceStatusShown.isValid() || m_sinceStatusShown.hasExpired(StatusRefreshMs)) {
        showStatusTexts();
    } else {
        m_statusRefresh.start(StatusRefreshMs - int(m_sinceStatusShown.elapsed()));
    }
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return m_statusTexts.at(std::size_t(panel));
}

void MainWindow::showStatusTexts()
{
    for (int i = 0; i < 3; ++i)
        m_statusPanels[i]->setText(m_statusTexts[i]);
    m_sinceStatusShown.start();
}

void MainWindow::setSendPicture(int index)
{
    m_sendButton->setIcon(QIcon(m_sendPictures.at(index)));
}
