#include "app/WendrixMain.h"

#include "app/AboutDialog.h"
#include "app/MachineListInput.h"
#include "app/SendButtonPictures.h"
#include "app/WindowStateStore.h"
#include "editing/gui/FindDialog.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "editing/gui/ReplaceDialog.h"
#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "platform/gui/GlobalHotKeys.h"
#include "selection/gui/FolderChooser.h"
#include "selection/gui/ProgramFileChooser.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/SerialSettingsDialog.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

TMainApp::TMainApp(QWidget *parent, const TickClock &clock) : QMainWindow(parent)
{
    // Errors that no handler catches (store and file errors) are shown in a message box.
    MessageBox::installApplicationErrorHandler(this);

    ImageList = {SendButtonPicture(0), SendButtonPicture(1)};
    StatusRefresh.setSingleShot(true);
    HotKeyMgr = new GlobalHotKeys(this);
    Session = new TransferSession(Profile, clock, this);
    Session->setObjectName(QStringLiteral("Session"));
    CloseWait = new TickAlarm(clock, this);
    connect(CloseWait, &TickAlarm::Reached, this, &TMainApp::CloseWaitTick);

    BuildLayout();
    BuildMainMenu();
    ConnectHandlers();
    CreateProgramFiles();
    ConnectSession();

    FormCreate();
    RestoreWindowState();
    CreateDialogs();
    RescueInterruptedReceptions();
}

TMainApp::~TMainApp()
{
    // The event loop ended while the close waited for the output (the session ends, the
    // application quits): the close sequence ends here, dropping and counting what is left.
    if (Closing == CloseStage::Draining) {
        FinishClose();
        StoreWindowState();
    }
}

// The start sequence: loads the current machine and prepares the port.
void TMainApp::FormCreate()
{
    // 1-3
    Profile.MachineName = QStringLiteral("Standard");
    setWindowTitle(QStringLiteral("Wendrix"));
    SetSendGlyph(0);

    // 4. First run: only the key of "Standard" is looked at.
    if (!ProfileKeyExists(SettingsRoot::User, OptionsKeyPath(QStringLiteral("Standard")))) {
        SetProfileDefaults(Profile, QStringLiteral("Standard"));
        WriteStartupMachine(Profile, SettingsRoot::User);
        WriteOptionsGroup(Profile, SettingsRoot::User, OptionsKeyPath(QStringLiteral("Standard")));
        WriteComPortGroup(Profile, SettingsRoot::User, ComPortKeyPath(QStringLiteral("Standard")));
    }

    // 5-8. The machine list and the machine used last, which is written back.
    MachineList->SetMachines(ReadMachineList(SettingsRoot::User));
    ReadStartupMachine(Profile, SettingsRoot::User);
    MachineList->SetText(Profile.MachineName);
    WriteStartupMachine(Profile, SettingsRoot::User);

    // 9-11. A failed read is shown, and the start goes on so that the window stays usable;
    // the values not read keep what they had.
    try {
        ReadOptionsGroup(Profile, SettingsRoot::User, OptionsKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        ShowApplicationError(error.message());
    }
    ComputeDerivedValues(Profile);
    try {
        ReadComPortGroup(Profile, SettingsRoot::User, ComPortKeyPath(Profile.MachineName));
    } catch (const SettingsError &error) {
        ShowApplicationError(error.message());
    }

    // 12-13. The port gets its settings; the port watch opens it once it exists.
    Session->start();

    // 14. The received lines and the send queue are members, empty from the start.

    // 15. A key that cannot be grabbed is not reported; F2 still works as the menu shortcut.
    HotKeyMgr->registerHotKey(Qt::Key_F1);
    HotKeyMgr->registerHotKey(Qt::Key_F2);

    // 16. No logbook line at start.
    SetStatusPanel(1, QStringLiteral("Protokoll gestartet"));
    SetStatusPanel(2, QString());
}

// The dialogs live from start to end; their areas fill them when they are shown.
void TMainApp::CreateDialogs()
{
    dlgExplorer = new ProgramFileChooser(this);
    SortDialog = new RenumberSettingsDialog(this);
    ReplacelDialog = new ::ReplaceDialog(this);
    FindDialog = new ::FindDialog(this);
    Protocol = new TransferSettingsDialog(this);
    ComDialog = new SerialSettingsDialog(Session->port(), this);
    PathDialog = new FolderChooser(this);
    ComAbout = new AboutDialog(this);
    ConnectSettingsDialogs();
}

void TMainApp::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainApp::FormActivate()
{
    ExplorerFolder = Profile.SourcePath;
    ApplyEditorOptions();
    UseSimpleBrowser = mBrowser->isChecked();
    SetSendGlyph(0);
}

void TMainApp::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    StoreWindowState();
    event->accept();
    ClosePathRun = true;
    // Closed by the system: the program ends even if some other window is still open.
    if (!CloseReason.isEmpty())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TMainApp::CloseForShutdown(const QString &reason)
{
    if (ClosePathRun)
        return;
    CloseReason = reason;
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
void TMainApp::FormCloseQuery(bool &canClose)
{
    canClose = Closing == CloseStage::Closed;
    if (Closing != CloseStage::Open)
        return; // waiting for the output already, or closed
    // Closed by the system: the reception is safe before anything may wait for the user.
    if (!CloseReason.isEmpty()) {
        Session->endReceptionCutOff(CloseReason, false);
        // Nobody may be there to answer a question: the edits are kept beside the program.
        QString error;
        const QString kept = Files->keepEditsAside(&error);
        if (!kept.isEmpty())
            AppendToLogbook(
                Profile.LogbookFile,
                LogbookLine(QStringLiteral(" [A] Ungesicherte Änderungen gespeichert als ") + kept));
        else if (!error.isEmpty())
            AppendToLogbook(Profile.LogbookFile,
                            LogbookLine(QStringLiteral(" [A] Ungesicherte Änderungen verloren: ") + error));
    } else if (Files->askToSaveEdits() == ProgramFiles::EditsOutcome::Cancelled) {
        return;
    }
    Session->endReceptionCutOff(QStringLiteral("Programm geschlossen"), true);
    Session->haltForClose();
    const TComPort &port = Session->port();
    if (!port.OutputDrained()) {
        Closing = CloseStage::Draining;
        constexpr int ReserveMs = 2000;
        const qint32 now = port.Clock().Now();
        CloseDeadline = now + (port.OutputDrainMilliseconds() + ReserveMs) / TickClock::TickMilliseconds + 1;
        SetStatusPanel(1, QStringLiteral("Programm wird beendet"));
        SetStatusPanel(2, QStringLiteral("Warte auf die Ausgabe: %1 Zeichen noch nicht gesendet")
                              .arg(port.OutputPending()));
        CloseWait->ArmAt(now + 1);
        return;
    }
    FinishClose();
    canClose = true;
}

void TMainApp::CloseWaitTick()
{
    const TComPort &port = Session->port();
    const qint32 now = port.Clock().Now();
    if (!port.OutputDrained() && !TickReached(now, CloseDeadline)) {
        CloseWait->ArmAt(now + 1);
        return;
    }
    FinishClose();
    close();
}

void TMainApp::FinishClose()
{
    Closing = CloseStage::Closed;
    CloseWait->Disarm();
    Session->closePort();
    AppendToLogbook(Profile.LogbookFile, LogbookLine(LogText::ProtocolEnd));
}

void TMainApp::RestoreWindowState()
{
    MainStore::RestoreState(*this);
    MainStore::RestoreOptions(*this);
    MachineList->SetText(cbMaschine->currentText()); // the list input takes the restored text as its own
}

void TMainApp::StoreWindowState()
{
    MainStore::StoreState(*this);
    MainStore::StoreOptions(*this);
}

void TMainApp::sbExitClick()
{
    close();
}

void TMainApp::Version1Click()
{
    ComAbout->exec();
}

void TMainApp::BringToFront()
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
void TMainApp::HotKeyMGrHotKeyPressed(int keyCode)
{
    if (keyCode != Qt::Key_F1 && keyCode != Qt::Key_F2)
        return;
    if (keyCode == Qt::Key_F1 && Session->refuseSendWhileSending())
        return; // no question about edits either: the key may just be repeating
    const ProgramFiles::EditsOutcome edits = Files->askToSaveEdits();
    if (edits == ProgramFiles::EditsOutcome::Cancelled)
        return;
    if (keyCode == Qt::Key_F2) {
        renumberShownProgram(edits == ProgramFiles::EditsOutcome::Unmodified);
        return;
    }
    // The send saves the editor's text first: without the edits it is the stored text.
    if (edits == ProgramFiles::EditsOutcome::Dropped)
        OpenProgram(CurrentFile());
    smSendenClick();
}

void TMainApp::SetStatusPanel(int panel, const QString &text)
{
    StatusTexts.at(panel) = text;
    if (StatusRefresh.isActive())
        return;
    if (!SinceStatusShown.isValid() || SinceStatusShown.hasExpired(StatusRefreshMs)) {
        ShowStatusTexts();
    } else {
        StatusRefresh.start(StatusRefreshMs - int(SinceStatusShown.elapsed()));
    }
}

QString TMainApp::StatusPanel(int panel) const
{
    return StatusTexts.at(panel);
}

void TMainApp::ShowStatusTexts()
{
    for (int i = 0; i < 3; ++i)
        StatusPanels[i]->setText(StatusTexts[i]);
    SinceStatusShown.start();
}

void TMainApp::SetSendGlyph(int index)
{
    sbSendFile->setIcon(QIcon(ImageList.at(index)));
}
