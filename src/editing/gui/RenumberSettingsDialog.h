#pragma once

#include "library/MachineProfile.h"
#include "library/SpinValue.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QSpinBox;
class QToolButton;

// The renumbering settings dialog "Sortieren": start number, step, width, trailing blanks
// and zero fill of the block numbers of the current machine. Created once at start by the
// main window; smProgrammClick hands it a copy of the profile, shows it modally and takes
// profile() over on OK.
class RenumberSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RenumberSettingsDialog(QWidget *parent = nullptr);

    static constexpr SpinRange LineStartRange{1, 10};
    static constexpr SpinRange LineStepRange{1, 10};
    static constexpr SpinRange LineSizeRange{1, 6};
    static constexpr SpinRange LineSpaceRange{1, 4};

    // Shows the profile's values; a value outside its range shows as the nearest bound.
    void setProfile(const MachineProfile &profile);
    // The dialog's copy of the profile: after OK with the values of the controls.
    MachineProfile profile() const;

public slots:
    // Takes the controls over into the dialog's copy, then closes with OK.
    void accept() override;

private:
    void showProfileValues();
    // The controls into the copy, in the order LineStart, LineStep, LineSize, LineFill,
    // LineSpace. A spin text that is not a number gives 1.
    void takeOverValues();

    MachineProfile m_profile; // the dialog's own copy

    QGroupBox *m_numberingBox = nullptr;
    QSpinBox *m_startNumberSpin = nullptr;
    QSpinBox *m_stepSpin = nullptr;
    QSpinBox *m_widthSpin = nullptr;
    QSpinBox *m_trailingBlanksSpin = nullptr;
    QCheckBox *m_zeroFillCheck = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
};
