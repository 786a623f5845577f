#pragma once

#include <QDialog>

// The folder picker: created once at start by the main window and shown modally.
class TPathDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TPathDialog(QWidget *parent = nullptr);
};
