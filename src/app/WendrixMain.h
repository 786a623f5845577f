#pragma once

#include <QMainWindow>

// The main window: owns the editor, the machine list, the serial port and all transfer state.
class TMainApp : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainApp(QWidget *parent = nullptr);
};
