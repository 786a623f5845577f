#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler (a store read that failed,
// a file error) does not end the program: its text is shown through the application's
// standard error report (showApplicationError), and the user goes on.
class WendrixApplication : public QApplication
{
    Q_OBJECT
public:
    WendrixApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
