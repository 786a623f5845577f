#pragma once

#include "library/MachineProfile.h"
#include "transfer/ProtocolSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The transfer configuration dialog "Transfer Konfiguration": folders, timing, send format
// and receive format of the current machine. Created once at start by the main window and
// shown modally by ProtocollClick. Each showing fills the controls from the profile; "Sichern"
// takes them over (or names the field to correct and stays open), "Abbrechen" changes nothing.
class TProtocol : public QDialog
{
    Q_OBJECT
public:
    TProtocol(MachineProfile &profile, QWidget *parent = nullptr);

    // Lets the user pick a folder, starting at `folder`; true and the chosen folder in
    // `folder` when the user confirmed one. The main window hands in the folder picker.
    using FolderChooser = std::function<bool(QString &folder)>;
    void SetFolderChooser(FolderChooser chooser);

    // What the controls hold now.
    ProtocolControls Controls() const;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void FormActivate();
    void sbSaveSetupClick();
    void sbCancelSetupClick();
    void ButtonQuelleClick();
    void ButtonGruppeClick();
    void ButtonLogBuchClick();
    void CheckBoxRcvCrClick(bool checked);
    void CheckBoxRcvLfClick(bool checked);
    void Label_aClick();
    void Label_bClick();

private:
    QWidget *BuildFoldersPage();
    QWidget *BuildTimingPage();
    QWidget *BuildSendPage();
    QWidget *BuildReceivePage();
    void ShowControls(const ProtocolControls &controls);
    void ChooseFolder(QLineEdit *field);
    void ShowField(ProtocolField field);

    MachineProfile &Profile; // the main window's profile
    FolderChooser ChooseFolderHook;

    QTabWidget *PageControl = nullptr;
    QLineEdit *EditReqFileName = nullptr;
    QToolButton *sbSaveSetup = nullptr;
    QToolButton *sbCancelSetup = nullptr;

    // page "Verzeichnisse"
    QLineEdit *EditQuelle = nullptr;
    QLineEdit *EditGruppe = nullptr;
    QLineEdit *EditLogbuch = nullptr;
    QToolButton *ButtonQuelle = nullptr;
    QToolButton *ButtonGruppe = nullptr;
    QToolButton *ButtonLogBuch = nullptr;

    // page "Synchronisierung"
    QSpinBox *SpinEditStartDelay = nullptr;
    QSpinBox *SpinEditSendDelay = nullptr;
    QSpinBox *SpinEditLineDelay = nullptr;
    QSpinBox *SpinEditStopDelay = nullptr;
    QSpinBox *SpinEditExitDelay = nullptr;
    QSpinBox *SpinEditBreakDelay = nullptr;

    // page "Senden"
    QLineEdit *editStartCtlChar = nullptr;
    QLineEdit *editStartChar = nullptr;
    QLineEdit *EditHeader = nullptr;
    QLineEdit *EditTrailer = nullptr;
    QCheckBox *CheckBoxAddName = nullptr;
    QToolButton *Label_a = nullptr;
    QToolButton *Label_b = nullptr;
    QLineEdit *EditSendName = nullptr;
    QLineEdit *EditEndChar = nullptr;
    QCheckBox *CheckBoxEndProg = nullptr;

    // page "Empfangen"
    QLineEdit *EditStartCncName = nullptr;
    QLineEdit *EditEndCncName = nullptr;
    QLineEdit *EditStartPrgName = nullptr;
    QLineEdit *EditEndPrgName = nullptr;
    QLineEdit *EditSearchName = nullptr;
    QLineEdit *EditSearchExt = nullptr;
    QLineEdit *EditExtention = nullptr;
    QCheckBox *CheckBoxRcvCr = nullptr;
    QCheckBox *CheckBoxRcvLf = nullptr;
    QCheckBox *CheckBoxClearSp = nullptr;
    QCheckBox *CheckBoxFileTime = nullptr;
    QComboBox *ComboBoxSaveName = nullptr;
};
