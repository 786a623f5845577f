#pragma once

#include <QDialog>

// The file selection window: created once at start by the main window and shown modally.
class TdlgExplorer : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgExplorer(QWidget *parent = nullptr);
};
