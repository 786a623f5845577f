#pragma once

#include "library/MachineProfile.h"
#include "transfer/SerialProblem.h"
#include "transfer/TickClock.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#include <array>
#include <memory>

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
class LogbookWindow;
class MachineListInput;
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
class TransferSession;

// The main window: owns the profile of the current machine, the editor, the machine list
// and the transfer session of the machine, whose reports it shows. It lives from start to end; every
// dialog is created once by it and shown modally from its handlers.
//
// The class is split over several files, one per area, so that each area's handlers live
// next to each other:
//   WendrixMain.cpp          start, activation, close, hot keys, about box, status panels
//   WendrixMainLayout.cpp    the controls and the main menu
//   WendrixMainTransfer.cpp  the transfer session: what it reports, the send and stop commands
//   WendrixMainFiles.cpp     program files in the editor, view options, clipboard
//   WendrixMainMachine.cpp   machine switch and definition, the settings dialogs
//   WendrixMainEditing.cpp   renumbering, find and replace, printing
//
// Controls carry their object names (objectName() == member name), so that tests find
// them with findChild().
class TMainApp : public QMainWindow
{
    Q_OBJECT
public:
    // `clock` counts the serial ticks; tests give a virtual one.
    explicit TMainApp(QWidget *parent = nullptr, const TickClock &clock = TickClock::System());
    ~TMainApp() override;

    // The settings of the current machine; dialogs get it by reference.
    MachineProfile Profile;

    // The three status bar panels: 0 mode (30 px, centred), 1 activity (260 px), 2 detail (500 px).
    void SetStatusPanel(int panel, const QString &text);
    QString StatusPanel(int panel) const;

    // Shows picture 0 (plain) or 1 (a program is loaded) on the send button.
    void SetSendGlyph(int index);

    // ---- start, activation, close (WendrixMain.cpp) ----
public slots:
    void sbExitClick();
    // The system ends the program (a signal, the end of the desktop session): the same path
    // as closing the window, with `reason` in the logbook line of a reception cut off.
    void CloseForShutdown(const QString &reason);
    void Version1Click();
    // A system-wide hot key: F1 sends the program in the editor, F2 renumbers it.
    void HotKeyMGrHotKeyPressed(int keyCode);
    // A second start of the program: the window comes to the front, restored from the task bar.
    void BringToFront();

protected:
    void changeEvent(QEvent *event) override;
    // close() (the title bar, sbExitClick) is the one way to end the program, also for
    // shutdowns that do not come from the user: FormCloseQuery stops the transmission, lets
    // the bytes already written reach the machine (for a bounded time, the window stays
    // usable meanwhile), then closes the port and writes the last logbook line; the window
    // closes after that, with its state stored.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool &canClose);
    // Why the window closes, for a reception cut off; empty when the user closes it.
    QString CloseReason;
    // The close path has run; the window is closed.
    bool ClosePathRun = false;
    // A tick of the wait for the output at close; the window closes when it is over.
    void CloseWaitTick();
    // The end of the close sequence: port closed, " [A] Protokoll beendet".
    void FinishClose();
    enum class CloseStage { Open, Draining, Closed };
    CloseStage Closing = CloseStage::Open;
    TickAlarm *CloseWait = nullptr;
    qint32 CloseDeadline = 0; // the tick the wait for the output ends at the latest
    void CreateDialogs();
    void RestoreWindowState();
    void StoreWindowState();

    // ---- controls and menu (WendrixMainLayout.cpp) ----
    void BuildLayout();
    void BuildMainMenu();
    void ConnectHandlers();

    // ---- the transfer session of the machine (WendrixMainTransfer.cpp) ----
public:
    // The serial line and everything that runs on it; the window shows what it reports.
    TransferSession &session() { return *Session; }

public slots:
    void sbSendFileClick();
    void smSendenClick();
    void sbStopClick();
    // The interface dialog round trip ("Schnittstelle ..").
    void DlgComSetupClick();
    // The desktop session asks to save: the reception journal is written to the disk.
    void SaveReceptionJournal();

private:
    void ConnectSession();
    // The send button and the machine list with "Definieren" and the interface dialog.
    void EnableMachineChoice(bool enabled);
    void ShowLineState(LineState state, const QString &message);
    // Esc in the main window: stops a running transmission, does nothing otherwise.
    void EscapePressed();
    // At start: receptions left unfinished by a crash are stored, and the operator told where.
    void RescueInterruptedReceptions();
    TransferSession *Session = nullptr;

    // ---- program files and the editor (WendrixMainFiles.cpp, owner: editor) ----
public:
    // Full path of the program shown in the editor; empty while none is shown.
    QString CurrentFile() const;
    // Shows the file read-only (also after renumbering); a path with no file does nothing.
    bool OpenProgram(const QString &path);
    // Empties the editor without saving, forgets CurrentFile and empties the name field.
    void CloseProgram();
    // Writes the editor's text to path (Cr Lf, backup rule); an empty path writes nothing. A
    // failure has been reported when it returns false; the caller ends its command then.
    bool SaveFile(const QString &path);

public slots:
    void ButtonOffnenClick();
    void sbEditClick();
    void sbSaveClick();
    void sbSichernClick();
    void smErstellenClick();
    void mDelFileClick();
    void edNameChange();
    void edFilterChange();
    void mToClipportClick();
    void smPasteClick();
    // The check marks of smLinien, smZeilennummer, smSyntax, smBackup and mBrowser toggle
    // before these run.
    void smLinienClick();
    void smZeilennummerClick();
    void smSyntaxClick();
    void smBackupClick();
    void mBrowserClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The "*" of unsaved edits before the program's name (name field, window title).
    void showModifiedMarks();
    void placeModifiedMark();
    QLabel *edNameModified = nullptr;
    // Editor options from the check marks (activation step 2).
    void ApplyEditorOptions();
    // The file commands with their choosers (the simple browser, the file selection window).
    void CreateProgramFiles();

    // ---- machine switch and definition, settings dialogs (WendrixMainMachine.cpp) ----
public slots:
    // Runs only when the user changes the text, never when the program sets it.
    void cbMaschineChange();
    void smNewMaschineClick();
    void Entfernen1Click();
    // "Datei" / "Logbuch anzeigen": the current machine's logbook in a window of its own.
    void smLogbuchClick();
    // Runs when the menu "Maschine" opens: "Entfernen" only while there is more than one machine.
    void mmMaschineClick();
    void ProtocollClick();
    void smProgrammClick();

private:
    // The answer of the input box of smNewMaschineClick: the machine to define.
    void DefineMachine(const QString &name);
    void ReportUnreadableOptions(const SettingsError &error);
    // An open logbook window follows the machine that is current now.
    void FollowMachineLogbook();
    // The ends of the two settings dialogs, which are shown without a nested event loop.
    void ProtocolClosed(int result);
    void SortDialogClosed(int result);
    // The folder picker for the transfer dialog and the dialogs' ends (at creation).
    void ConnectSettingsDialogs();

    // ---- renumbering, find and replace, printing (WendrixMainEditing.cpp) ----
public slots:
    void smSortierenClick();
    void SuchenClick();
    void SucheWeiterClick();
    void ErsetzenClick();
    // Runs when the menu "Bearbeiten" opens: updates the availability of "Weiter suchen".
    void mEditorRootClick();
    void sbPrintClick();

private:
    // Renumbers the program in the editor; saveFirst writes the editor's text to its file
    // before (the menu command), otherwise the file is renumbered as stored.
    void renumberShownProgram(bool saveFirst);

    // ---- state ----
    // Mirrors the check mark of "Einfacher Browser"; chooses the program picker.
    bool UseSimpleBrowser = true;
    // The start folder of the file selection window, set on every activation.
    QString ExplorerFolder;

    // The status texts as set, and the panels that show them: a machine flooding the line
    // changes them with every line, so the panels are repainted at most every
    // StatusRefreshMs and otherwise show the latest texts when StatusRefresh runs out.
    static constexpr int StatusRefreshMs = 50;
    std::array<QString, 3> StatusTexts;
    QTimer StatusRefresh;
    QElapsedTimer SinceStatusShown;
    void ShowStatusTexts();

    // Images 0 (plain) and 1 (program loaded) of the send button.
    std::array<QPixmap, 2> ImageList;
    GlobalHotKeys *HotKeyMgr = nullptr;

    // ---- dialogs, created once at start in this order ----
    // (A member named like its class needs the class named from the global scope.)
    ProgramFileChooser *dlgExplorer = nullptr;
    RenumberSettingsDialog *SortDialog = nullptr;
    ::ReplaceDialog *ReplacelDialog = nullptr;
    ::FindDialog *FindDialog = nullptr;
    TransferSettingsDialog *Protocol = nullptr;
    SerialSettingsDialog *ComDialog = nullptr;
    FolderChooser *PathDialog = nullptr;
    AboutDialog *ComAbout = nullptr;
    LogbookWindow *LogWindow = nullptr; // created when first asked for

    // ---- controls ----
    // toolbar
    QWidget *pnMenue = nullptr;
    QToolButton *ButtonOffnen = nullptr;
    QToolButton *sbEdit = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edFilter = nullptr;
    QToolButton *sbSave = nullptr;
    QToolButton *sbPrint = nullptr;
    QToolButton *sbExit = nullptr;
    // editor area
    TextFileEditor *Editor = nullptr;
    ProgramFiles *Files = nullptr; // the program shown in the editor and the file commands
    // action bar
    QWidget *pnAction = nullptr;
    QToolButton *sbSendFile = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QComboBox *cbMaschine = nullptr;
    MachineListInput *MachineList = nullptr; // how cbMaschine takes input
    QToolButton *sbStop = nullptr;
    // status bar
    QStatusBar *Statusbar = nullptr;
    std::array<QLabel *, 3> StatusPanels{};
    PortIndicator *LineIndicator = nullptr; // the port, its device and the line's state

    // ---- main menu ----
    QMenu *mmDatei = nullptr;
    QAction *smErstellen = nullptr;
    QAction *smLaden = nullptr;
    QAction *smSichern = nullptr;
    QAction *smSenden = nullptr;
    QAction *smDrucken = nullptr;
    QAction *Einfgen1 = nullptr;
    QAction *mDelFile = nullptr;
    QAction *smLogbuch = nullptr;
    QMenu *mEditorRoot = nullptr;
    QAction *smSortieren = nullptr;
    QAction *CleearSpace = nullptr;
    QAction *smLinien = nullptr;
    QAction *smZeilennummer = nullptr;
    QAction *smSyntax = nullptr;
    QAction *smRueckgaengig = nullptr;
    QAction *smWiederherstellen = nullptr;
    QAction *mToClipport = nullptr;
    QAction *smPaste = nullptr;
    QAction *smBackup = nullptr;
    QMenu *mmBearbeiten = nullptr;
    QAction *Suchen = nullptr;
    QAction *SucheWeiter = nullptr;
    QAction *Ersetzen = nullptr;
    QAction *smGeheZuZeile = nullptr;
    QMenu *mmMaschine = nullptr;
    QAction *smNewMaschine = nullptr;
    QAction *Entfernen1 = nullptr;
    QMenu *mSchnittstelleRoot = nullptr;
    QAction *Protocoll = nullptr;
    QAction *DlgComSetup = nullptr;
    QAction *smProgramm = nullptr;
    QAction *mBrowser = nullptr;
    QMenu *Info1 = nullptr;
    QAction *Version1 = nullptr;
};
