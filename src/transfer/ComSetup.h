#pragma once

#include "library/MachineProfile.h"

#include <QDialog>

// The serial interface dialog: created once at start by the main window and shown modally.
class TComDialog : public QDialog
{
    Q_OBJECT
public:
    TComDialog(MachineProfile &profile, QWidget *parent = nullptr);

private:
    MachineProfile &Profile; // the main window's profile
};
