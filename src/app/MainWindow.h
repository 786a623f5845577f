#pragma once

#include "library/MachineProfile.h"
#include "transfer/MachineLineStatus.h"
#include "transfer/SerialProblem.h"
#include "transfer/StatusPanel.h"
#include "transfer/StoredMachineLines.h"
#include "transfer/TickClock.h"
#include "versions/ProgramVersions.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QWidget;

class GlobalHotKeys;
class ElidedLabel;
class LineMonitorWindow;
class LogbookWindow;
class MachineListInput;
class MachineOverviewWindow;
class PortIndicator;
class ProgramFiles;
class SettingsError;
class AboutDialog;
class FindDialog;
class FolderChooser;
class ProgramFileChooser;
class RenumberSettingsDialog;
class ReplaceDialog;
class SerialSettingsDialog;
class TransferSettingsDialog;
class TextFileEditor;
class ToolpathView;
class QSplitter;
class MachineFleet;
class TransferSession;
class Workshop;

// The main window: a view of the workshop (the machines, the machine shown with its profile
// and transfer session, the always-on machines), whose reports it shows and whose commands its
// controls give, and the editor of the program shown. It lives from start to end; every
// dialog is created once by it and shown from its handlers.
//
// The class is split over several files, one per area, so that each area's handlers live
// next to each other:
//   MainWindow.cpp          start, activation, close, hot keys, about box, status panels
//   MainWindowLayout.cpp    the controls and the main menu
//   MainWindowTransfer.cpp  the transfer session: what it reports, the send and stop commands
//   MainWindowFiles.cpp     program files in the editor, view options, clipboard
//   MainWindowMachine.cpp   machine switch and definition, the settings dialogs
//   MainWindowEditing.cpp   renumbering, find and replace, printing
//   MainWindowOverview.cpp  the overview of all machines ("Maschinen")
//   MainWindowLineMonitor.cpp  the line monitors ("Leitungsmonitor")
//
// Controls carry their object names (objectName() == member name), so that tests find
// them with findChild().
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `clock` counts the serial ticks; tests give a virtual one.
    explicit MainWindow(QWidget *parent = nullptr, const TickClock &clock = TickClock::system());
    ~MainWindow() override;

    // The shop the window shows.
    Workshop &workshop() { return *m_workshop; }
    // The settings of the machine shown.
    MachineProfile &profile();
    const MachineProfile &profile() const;

    // The three status bar panels: mode (30 px, centred), activity (260 px), detail (500 px).
    void showStatus(StatusPanel panel, const QString &text);
    QString statusText(StatusPanel panel) const;

    // Shows picture 0 (plain) or 1 (a program is loaded) on the send button.
    void setSendPicture(int index);

    // ---- start, activation, close (MainWindow.cpp) ----
public slots:
    void exitProgram();
    // The system ends the program (a signal, the end of the desktop session): the same path
    // as closing the window, with `reason` in the logbook line of a reception cut off.
    void closeForShutdown(const QString &reason);
    void showAbout();
    // A system-wide hot key: F1 sends the program in the editor, F2 renumbers it.
    void onHotKey(int keyCode);
    // A second start of the program: the window comes to the front, restored from the task bar.
    void bringToFront();

protected:
    void changeEvent(QEvent *event) override;
    // close() (the title bar, exitProgram) is the one way to end the program, also for
    // shutdowns that do not come from the user: prepareClose stops the transmission, lets
    // the bytes already written reach the machine (for a bounded time, the window stays
    // usable meanwhile), then closes the port and writes the last logbook line; the window
    // closes after that, with its state stored.
    void closeEvent(QCloseEvent *event) override;

private:
    void connectWorkshop();
    void loadStartupMachine();
    void onActivated();
    void prepareClose(bool &canClose);
    // Why the window closes, for a reception cut off; empty when the user closes it.
    QString m_closeReason;
    // The close path has run; the window is closed.
    bool m_closePathRun = false;
    // The workshop's close is over (ports closed, last logbook lines): the window closes.
    void onWorkshopClosed();
    // An error the workshop reports: a message box, naming a machine not shown.
    void reportError(const QString &machine, const QString &message);
    void createDialogs();
    void restoreWindowState();
    void storeWindowState();

    // ---- controls and menu (MainWindowLayout.cpp) ----
    void buildLayout();
    void buildMainMenu();
    void connectHandlers();

    // ---- the transfer session of the machine (MainWindowTransfer.cpp) ----
public:
    // The serial line of the machine shown and everything that runs on it; the window shows
    // what it reports. An always-on machine's session is the fleet's.
    TransferSession &session() { return *m_session; }
    // The always-on machines, served whichever machine the window shows.
    MachineFleet &fleet() const;

public slots:
    void sendProgram();
    void sendProgramUnlessSending();
    void sendFromLine();
    void sendProgramFrom(qint64 fromLine);
    void sendFromBlock();
    void stopOrClear();
    // The interface dialog round trip ("Schnittstelle ..").
    void editSerialSettings();
    // The desktop session asks to save: the reception journal is written to the disk.
    void saveReceptionJournal();

private:
    // The file the operator's send command sends, with the editor's edits saved; empty (with
    // the reason reported) when nothing can be sent.
    QString fileToSend();
    void connectSession();
    void createStopShortcut();
    void attachSession(TransferSession *session);
    void reportPortFailure(const QString &message);
    // The send button and the machine list with "Definieren" and the interface dialog.
    void enableMachineChoice(bool enabled);
    void showLineState(LineState state, const QString &message);
    // The progress bar's text while a program goes out: lines sent of all, time left.
    void showSendProgress();
    QTimer m_sendProgressRefresh; // the time left counts down between lines too
    // Esc in the main window: stops a running transmission, does nothing otherwise.
    void stopSending();
    // At start: receptions left unfinished by a crash are stored, and the operator told where.
    void rescueInterruptedReceptions();
    Workshop *m_workshop = nullptr;
    // The session whose reports the window shows: the workshop's shown session.
    TransferSession *m_session = nullptr;

    // ---- program files and the editor (MainWindowFiles.cpp, owner: editor) ----
public:
    // Full path of the program shown in the editor; empty while none is shown.
    QString currentFile() const;
    // Shows the file read-only (also after renumbering); a path with no file does nothing.
    bool openProgram(const QString &path);
    // Empties the editor without saving, forgets currentFile and empties the name field.
    void closeProgram();
    // Writes the editor's text to path (Cr Lf, backup rule); an empty path writes nothing. A
    // failure has been reported when it returns false; the caller ends its command then.
    bool saveFile(const QString &path, const QString &origin = ProgramVersions::Saved);
    // The version list of the program at `path` (the program shown, or the one the name
    // fields name, when empty), and the comparison window for two files. The program in the
    // editor is compared as the editor holds it, unsaved edits included.
    void showVersions(const QString &path = QString());
    void compareFiles(const QString &left, const QString &right);
    // The editor's text of the program at `path` when the editor holds it with unsaved edits.
    std::optional<QByteArray> unsavedTextOf(const QString &path) const;

public slots:
    void openNamedProgram();
    void onProgramNameEdited();
    // The check marks of the view options (rules, line numbers, highlighting, backup, simple browser) toggle
    // before these run.
    void applyShowRules();
    void applyShowLineNumbers();
    void applySyntaxHighlighting();
    void applyMakeBackup();
    void applySimpleBrowser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The "*" of unsaved edits before the program's name (name field, window title), and
    // whether the program is read-only (title, status bar, edit button, menu item).
    void showModifiedMarks();
    void placeModifiedMark();
    QLabel *m_modifiedMark = nullptr;
    // Editor options from the check marks (activation step 2).
    void applyEditorOptions();
    // The file commands with their choosers (the simple browser, the file selection window).
    void createProgramFiles();

    // ---- machine switch and definition, settings dialogs (MainWindowMachine.cpp) ----
public slots:
    // Runs only when the user changes the text, never when the program sets it.
    void switchMachine();
    void askForNewMachine();
    void removeMachine();
    // "Datei" / "Logbuch anzeigen": the current machine's logbook in a window of its own.
    void showLogbook();
    // Runs when the menu "Maschine" opens: "Entfernen" only while there is more than one machine.
    void updateMachineMenu();
    void editTransferSettings();
    void editRenumberSettings();

private:
    // Enter in the machine box, or the box left: it shows the machine in use again.
    void showMachineInUse();
    // The answer of the input box of askForNewMachine: the machine to define.
    void defineMachine(const QString &name);
    // "Einstellungen konnten nicht gespeichert werden: ..."
    void reportUnsavedSettings(const QString &error);
    // Another machine is shown: the machine box and an open logbook window follow it.
    void onShownMachineChanged(const QString &machine);
    // The ends of the two settings dialogs, which are shown without a nested event loop.
    void onTransferSettingsClosed(int result);
    void onRenumberSettingsClosed(int result);
    // The folder picker for the transfer dialog and the dialogs' ends (at creation).
    void connectSettingsDialogs();

    // ---- renumbering, find and replace, printing (MainWindowEditing.cpp) ----
public slots:
    void renumberProgram();
    void find();
    void findNext();
    void replace();
    // Runs when the menu "Bearbeiten" opens: updates the availability of "Weiter suchen".
    void updateFindNextAction();
    void printProgram();

private:
    // Renumbers the program in the editor, as one undo step, and stores it; asStored reloads
    // the program from its file first (the hot key after the edits were dropped).
    void renumberShownProgram(bool asStored);

    // ---- the overview of all machines (MainWindowOverview.cpp) ----
public:
    // Every machine of the machine list with its port, device, line state and logbook, as
    // the overview shows them.
    QList<MachineLineStatus> machineLineStatuses() const;

public slots:
    // "Maschine" / "Maschinen": the overview window, created when first asked for.
    void showMachineOverview();

private:
    // The operator chose a machine in the overview: the window shows it, as if chosen in the
    // machine list.
    void showChosenMachine(const QString &machine);
    QAction *m_machineOverviewAction = nullptr;
    MachineOverviewWindow *m_machineOverviewWindow = nullptr;
    // The lines of the machines not shown, from their settings (read a few at a time).
    mutable StoredMachineLines m_storedMachineLines;

    // ---- the line monitors (MainWindowLineMonitor.cpp) ----
public slots:
    // "Maschine" / "Leitungsmonitor": the monitor of the machine shown, on the port of the
    // session that serves it; one window per machine, raised when it is open already.
    void showLineMonitor();

private:
    // A monitor whose machine is no longer served by the port it watches (another machine
    // took the session, always-on was switched) closes.
    void closeStaleLineMonitors();
    QAction *m_lineMonitorAction = nullptr;
    QList<QPointer<LineMonitorWindow>> m_lineMonitors;

    // ---- state ----
    // Mirrors the check mark of "Einfacher Browser"; chooses the program picker.
    bool m_useSimpleBrowser = true;
    // The start folder of the file selection window, set on every activation.
    QString m_explorerFolder;

    // The status texts as set, and the panels that show them: a machine flooding the line
    // changes them with every line, so the panels show them at a human rate, at most every
    // StatusRefreshMs, and the latest texts when m_statusRefresh runs out. Five times a second
    // reads as live; each showing repaints three panels, which costs more than the line.
    static constexpr int StatusRefreshMs = 200;
    std::array<QString, 3> m_statusTexts;
    QTimer m_statusRefresh;
    QElapsedTimer m_sinceStatusShown;
    void showStatusTexts();

    // Images 0 (plain) and 1 (program loaded) of the send button.
    std::array<QPixmap, 2> m_sendPictures;
    GlobalHotKeys *m_hotKeys = nullptr;

    // ---- dialogs, created once at start in this order ----
    // (A member named like its class needs the class named from the global scope.)
    ProgramFileChooser *m_fileChooser = nullptr;
    RenumberSettingsDialog *m_renumberSettingsDialog = nullptr;
    ReplaceDialog *m_replaceDialog = nullptr;
    FindDialog *m_findDialog = nullptr;
    TransferSettingsDialog *m_transferSettingsDialog = nullptr;
    SerialSettingsDialog *m_serialSettingsDialog = nullptr;
    FolderChooser *m_folderChooser = nullptr;
    AboutDialog *m_aboutDialog = nullptr;
    LogbookWindow *m_logbookWindow = nullptr; // created when first asked for

    // ---- controls ----
    // toolbar
    QWidget *m_toolBar = nullptr;
    QToolButton *m_openButton = nullptr;
    QToolButton *m_editButton = nullptr;
    QLineEdit *m_programNameEdit = nullptr;
    QLineEdit *m_extensionEdit = nullptr;
    QToolButton *m_storeButton = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_toolpathButton = nullptr;
    QToolButton *m_exitButton = nullptr;
    // editor area: the editor and, beside it while switched on, the toolpath
    QSplitter *m_editorSplitter = nullptr;
    TextFileEditor *m_editor = nullptr;
    ToolpathView *m_toolpathView = nullptr;
    ProgramFiles *m_files = nullptr; // the program shown in the editor and the file commands
    // action bar
    QWidget *m_actionBar = nullptr;
    QToolButton *m_sendButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QComboBox *m_machineCombo = nullptr;
    MachineListInput *m_machineList = nullptr; // how m_machineCombo takes input
    QToolButton *m_stopButton = nullptr;
    // status bar
    QStatusBar *m_statusBar = nullptr;
    std::array<ElidedLabel *, 3> m_statusPanels{};
    PortIndicator *m_portIndicator = nullptr; // the port, its device and the line's state
    QLabel *m_editStateLabel = nullptr;       // "schreibgeschützt", shown while it is
    QLabel *m_encodingLabel = nullptr;        // the program's encoding: "UTF-8" or "ANSI 1252"
    // The hint of a program shown read-only: in the title, and shorter in the status bar
    // (with the whole hint as its tooltip).
    static inline const QString ReadOnlyHint = QStringLiteral("schreibgeschützt – zum Bearbeiten Strg+E");
    static inline const QString ReadOnlyMark = QStringLiteral("schreibgeschützt");
    // The edit button's tooltip: read-only (or none open), and editable.
    static inline const QString EditButtonHints[2] = {
        QStringLiteral("Bearbeiten: das Programm zum Ändern freigeben (Strg+E)"),
        QStringLiteral("Schreibschutz: das Programm wieder vor Änderungen schützen (Strg+E)")};

    // ---- main menu ----
    QMenu *m_fileMenu = nullptr;
    QAction *m_newProgramAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_saveInPlaceAction = nullptr;
    QAction *m_sendAction = nullptr;
    QAction *m_sendFromLineAction = nullptr;
    QAction *m_sendFromBlockAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_insertAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_versionsAction = nullptr;
    QAction *m_logbookAction = nullptr;
    QMenu *m_editMenu = nullptr;
    QAction *m_renumberAction = nullptr;
    QAction *m_removeBlanksAction = nullptr;
    QAction *m_editingAction = nullptr; // "Bearbeiten freigeben", checked while editable
    QAction *m_showRulesAction = nullptr;
    QAction *m_showLineNumbersAction = nullptr;
    QAction *m_syntaxHighlightingAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_copyLinesAction = nullptr;
    QAction *m_pasteLinesAction = nullptr;
    QAction *m_makeBackupAction = nullptr;
    QAction *m_toolpathAction = nullptr; // "Werkzeugweg", checked while the view is shown
    QMenu *m_searchMenu = nullptr;
    QAction *m_findAction = nullptr;
    QAction *m_findNextAction = nullptr;
    QAction *m_replaceAction = nullptr;
    QAction *m_goToLineAction = nullptr;
    QMenu *m_machineMenu = nullptr;
    QAction *m_defineMachineAction = nullptr;
    QAction *m_removeMachineAction = nullptr;
    QMenu *m_settingsMenu = nullptr;
    QAction *m_transferSettingsAction = nullptr;
    QAction *m_serialSettingsAction = nullptr;
    QAction *m_renumberSettingsAction = nullptr;
    QAction *m_simpleBrowserAction = nullptr;
    QMenu *m_infoMenu = nullptr;
    QAction *m_aboutAction = nullptr;
};
