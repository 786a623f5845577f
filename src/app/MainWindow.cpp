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
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"
#include "transfer/gui/SerialSettingsDialog.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

MainWindow::MainWindow(QWidget *parent, const TickClock &clock) : QMainWindow(parent)
{
    // Errors of the editor and the file commands are shown in a message box.
    MessageBox::installApplicationErrorHandler(this);

    m_sendPictures = {sendButtonPicture(0), sendButtonPicture(1)};
    m_statusRefresh.setSingleShot(true);
    m_hotKeys = new GlobalHotKeys(this);
    m_workshop = new Workshop(clock, this);
    m_session = &m_workshop->shownSession();

    buildLayout();
    buildMainMenu();
    connectHandlers();
    createProgramFiles();
    connectSession();
    connectWorkshop();
    createStopShortcut();

    loadStartupMachine();
    restoreWindowState();
    createDialogs();
    rescueInterruptedReceptions();
}

MainWindow::~MainWindow()
{
    // The event loop ended while the close waited for the output (the session ends, the
    // application quits): the close ends here, dropping and counting what is left.
    if (m_workshop->isClosing() && !m_closePathRun) {
        m_workshop->finishCloseNow();
        storeWindowState();
    }
    // The parts go after this destructor, in QWidget's: what they report on the way out (the
    // machine box losing the focus as the window hides, the sessions closing their ports)
    // must not reach a window that is no longer whole.
    disconnect(m_machineCombo->lineEdit(), nullptr, this, nullptr);
    disconnect(m_workshop, nullptr, this, nullptr);
    for (TransferSession *session : m_workshop->sessions())
        disconnect(session, nullptr, this, nullptr);
}

MachineProfile &MainWindow::profile()
{
    return m_workshop->shownProfile();
}

const MachineProfile &MainWindow::profile() const
{
    return m_workshop->shownProfile();
}

MachineFleet &MainWindow::fleet() const
{
    return m_workshop->fleet();
}

void MainWindow::connectWorkshop()
{
    connect(m_workshop, &Workshop::shownSessionChanged, this, &MainWindow::attachSession);
    connect(m_workshop, &Workshop::shownMachineChanged, this, &MainWindow::onShownMachineChanged);
    connect(m_workshop, &Workshop::shownMachineChanged, this, &MainWindow::closeStaleLineMonitors);
    connect(m_workshop, &Workshop::shownSessionChanged, this, &MainWindow::closeStaleLineMonitors);
    connect(m_workshop, &Workshop::machineListChanged, m_machineList, &MachineListInput::setMachines);
    connect(m_workshop, &Workshop::errorOccurred, this, &MainWindow::reportError);
    connect(m_workshop, &Workshop::settingsNotSaved, this, &MainWindow::reportUnsavedSettings);
    connect(m_workshop, &Workshop::statusChanged, this, &MainWindow::showStatus);
    // A logbook that cannot be written is told once, in the status bar; its lines wait.
    connect(m_workshop, &Workshop::logbookProblem, this,
            [this](const QString &message) { showStatus(StatusPanel::Detail, message); });
    // Queued: a close that is over at once ends inside the close event itself.
    connect(m_workshop, &Workshop::closed, this, &MainWindow::onWorkshopClosed, Qt::QueuedConnection);
}

void MainWindow::reportError(const QString &machine, const QString &message)
{
    MessageBox::error(this,
                      machine.isEmpty() ? message : QStringLiteral("Maschine %1: %2").arg(machine, message));
}

// The start: the machine used last with its settings, the always-on machines served.
void MainWindow::loadStartupMachine()
{
    setWindowTitle(QStringLiteral("Wendrix"));
    setSendPicture(0);
    m_workshop->startWithShownMachine();

    // A key that cannot be grabbed is not reported; F2 still works as the menu shortcut.
    m_hotKeys->registerHotKey(Qt::Key_F1);
    m_hotKeys->registerHotKey(Qt::Key_F2);

    // No logbook line at start.
    showStatus(StatusPanel::Activity, QStringLiteral("Protokoll gestartet"));
    showStatus(StatusPanel::Detail, QString());
}

// The dialogs live from start to end; their areas fill them when they are shown.
void MainWindow::createDialogs()
{
    m_fileChooser = new ProgramFileChooser(this);
    m_fileChooser->showVersions = [this](const QString &path) { showVersions(path); };
    m_fileChooser->compareFiles = [this](const QString &left, const QString &right) {
        compareFiles(left, right);
    };
    m_renumberSettingsDialog = new RenumberSettingsDialog(this);
    m_replaceDialog = new ReplaceDialog(this);
    m_findDialog = new FindDialog(this);
    m_transferSettingsDialog = new TransferSettingsDialog(this);
    // The port that lives as long as the window.
    m_serialSettingsDialog = new SerialSettingsDialog(m_workshop->ownSession().port(), this);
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
    m_explorerFolder = profile().SourcePath;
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

// The close sequence: unsaved edits are asked about first (a cancel keeps the window); then
// the workshop ends every transfer, lets the bytes already written reach the machines while
// the window stays usable, closes the ports and writes the last logbook lines. Until that
// is over the window stays open.
void MainWindow::prepareClose(bool &canClose)
{
    canClose = false;
    if (m_workshop->isClosing()) {
        canClose = m_workshop->isClosed();
        return; // waiting for the output already, or closed
    }
    // Closed by the system: the reception is safe before anything may wait for the user.
    if (!m_closeReason.isEmpty()) {
        m_workshop->cutOffReceptions(m_closeReason);
        // Nobody may be there to answer a question: the edits are kept beside the program.
        QString error;
        const QString kept = m_files->keepEditsAside(&error);
        if (!kept.isEmpty())
            appendToLogbook(
                profile().LogbookFile,
                logbookLine(QStringLiteral(" [A] Ungesicherte Änderungen gespeichert als ") + kept));
        else if (!error.isEmpty())
            appendToLogbook(profile().LogbookFile,
                            logbookLine(QStringLiteral(" [A] Ungesicherte Änderungen verloren: ") + error));
    } else if (m_files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled) {
        return;
    }
    if (m_workshop->close(QStringLiteral("Programm geschlossen"))) {
        canClose = true;
        return;
    }
    showStatus(StatusPanel::Activity, QStringLiteral("Programm wird beendet"));
    showStatus(StatusPanel::Detail, QStringLiteral("Warte auf die Ausgabe: %1 Zeichen noch nicht gesendet")
                                        .arg(m_workshop->pendingOutput()));
}

void MainWindow::onWorkshopClosed()
{
    if (!m_closePathRun)
        close();
}

void MainWindow::restoreWindowState()
{
    MainStore::restoreState(*this);
    MainStore::restoreOptions(*this);
    // The list shows the machine whose settings are in use, whatever text was stored.
    m_machineList->setText(profile().MachineName);
}

void MainWindow::storeWindowState()
{
    // A name typed but refused is not the machine in use: the machine is stored.
    m_machineList->setText(profile().MachineName);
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
