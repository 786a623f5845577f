#pragma once

#include "library/MachineProfile.h"
#include "transfer/ProtocolSettings.h"

#include <QDialog>

#include <functional>

class ControlPresetChooser;
class QCheckBox;
struct ControlPreset;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The transfer configuration dialog "Transfer Konfiguration": folders, timing, send format
// and receive format of the current machine. Created once at start by the main window and
// shown modally by ProtocollClick. It works on its own copy of the profile (setProfile): each
// showing fills the controls from it; "Sichern" takes them over into the copy (or names the
// field to correct and stays open), "Abbrechen" changes nothing. The caller takes profile()
// over after OK.
class TransferSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TransferSettingsDialog(QWidget *parent = nullptr);

    // The profile the next showing starts from, and the dialog's copy as it stands: after OK
    // it holds the settings taken over from the controls.
    void setProfile(const MachineProfile &profile);
    MachineProfile profile() const;

    // Lets the user pick a folder, starting at `folder`; true and the chosen folder in
    // `folder` when the user confirmed one. The main window hands in the folder picker.
    using FolderPicker = std::function<bool(QString &folder)>;
    void setFolderPicker(FolderPicker chooser);

    // What the controls hold now.
    ProtocolControls controls() const;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void fillFromProfile();
    void save();
    void chooseSourceFolder();
    void chooseGroupFolder();
    void chooseLogbookFolder();
    void onReceiveCrToggled(bool checked);
    void onReceiveLfToggled(bool checked);
    void toggleFirstLineEnd();
    void cycleSecondLineEnd();
    // "Steuerung": the preset picked shows what it would change and changes it at OK; the
    // list shows the preset the controls match, or "Eigene Einstellungen".
    void choosePreset(const ControlPreset *preset);
    void showMatchingPreset();

private:
    QWidget *buildFoldersPage();
    QWidget *buildTimingPage();
    QWidget *buildSendPage();
    QWidget *buildReceivePage();
    void showControls(const ProtocolControls &controls);
    void chooseFolder(QLineEdit *field);
    void showField(ProtocolField field);

    MachineProfile m_profile; // the dialog's own copy
    FolderPicker m_folderPicker;

    QTabWidget *m_pages = nullptr;
    ControlPresetChooser *m_presets = nullptr;
    QLineEdit *m_requestNameEdit = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_cancelButton = nullptr;

    // page "Verzeichnisse"
    QLineEdit *m_sourceFolderEdit = nullptr;
    QLineEdit *m_groupFolderEdit = nullptr;
    QLineEdit *m_logbookFolderEdit = nullptr;
    QToolButton *m_sourceFolderButton = nullptr;
    QToolButton *m_groupFolderButton = nullptr;
    QToolButton *m_logbookFolderButton = nullptr;

    // page "Synchronisierung"
    QSpinBox *m_versionDaysSpin = nullptr;
    QSpinBox *m_versionMinimumSpin = nullptr;
    QSpinBox *m_startDelaySpin = nullptr;
    QSpinBox *m_sendDelaySpin = nullptr;
    QSpinBox *m_lineDelaySpin = nullptr;
    QSpinBox *m_stopDelaySpin = nullptr;
    QSpinBox *m_exitDelaySpin = nullptr;
    QSpinBox *m_breakDelaySpin = nullptr;

    // page "Senden"
    QLineEdit *m_startControlCharsEdit = nullptr;
    QLineEdit *m_startCharEdit = nullptr;
    QLineEdit *m_headerCountEdit = nullptr;
    QLineEdit *m_trailerCountEdit = nullptr;
    QCheckBox *m_addNameCheck = nullptr;
    QToolButton *m_lineEndFirst = nullptr;
    QToolButton *m_lineEndSecond = nullptr;
    QLineEdit *m_sendNameEdit = nullptr;
    QLineEdit *m_endCharEdit = nullptr;
    QCheckBox *m_endCharLineEndCheck = nullptr;

    // page "Empfangen"
    QLineEdit *m_cncNameStartEdit = nullptr;
    QLineEdit *m_cncNameEndEdit = nullptr;
    QLineEdit *m_programNameStartEdit = nullptr;
    QLineEdit *m_programNameEndEdit = nullptr;
    QLineEdit *m_searchNameEdit = nullptr;
    QLineEdit *m_searchExtensionEdit = nullptr;
    QLineEdit *m_extensionEdit = nullptr;
    QCheckBox *m_receiveCrCheck = nullptr;
    QCheckBox *m_receiveLfCheck = nullptr;
    QCheckBox *m_removeBlanksCheck = nullptr;
    QCheckBox *m_timeStampNameCheck = nullptr;
    QComboBox *m_saveNameCombo = nullptr;
};
