#pragma once

#include <QDialog>

// The replace dialog: created once at start by the main window and shown modally.
class TReplacelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TReplacelDialog(QWidget *parent = nullptr);
};
