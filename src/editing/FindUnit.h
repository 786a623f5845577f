#pragma once

#include <QDialog>

// The find dialog: created once at start by the main window and shown modally.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);
};
