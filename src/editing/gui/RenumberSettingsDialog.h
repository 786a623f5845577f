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
// main window; smProgrammClick fills it, shows it modally and takes the values back on OK.
class TSortDialog : public QDialog
{
    Q_OBJECT
public:
    TSortDialog(MachineProfile &profile, QWidget *parent = nullptr);

    static constexpr SpinRange LineStartRange{1, 10};
    static constexpr SpinRange LineStepRange{1, 10};
    static constexpr SpinRange LineSizeRange{1, 6};
    static constexpr SpinRange LineSpaceRange{1, 4};

    // The controls from the profile; a value outside its range shows as the nearest bound.
    void ShowProfileValues();
    // The controls back into the profile, in the order LineStart, LineStep, LineSize,
    // LineFill, LineSpace. A spin text that is not a number gives 1.
    void TakeOverValues();

private slots:
    void sbSaveClick();
    void cbCancelClick();

private:
    MachineProfile &Profile; // the main window's profile

    QGroupBox *gbSortierung = nullptr;
    QSpinBox *seLineStart = nullptr;
    QSpinBox *seLineStep = nullptr;
    QSpinBox *seLineSize = nullptr;
    QSpinBox *seLineSpace = nullptr;
    QCheckBox *cbLineFill = nullptr;
    QToolButton *sbSave = nullptr;
    QToolButton *cbCancel = nullptr;
};
