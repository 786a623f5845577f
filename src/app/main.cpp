#include "app/MainWindow.h"
#include "app/WendrixApplication.h"
#include "platform/InstanceActivation.h"
#include "platform/ShutdownSignals.h"
#include "platform/SingleInstance.h"

#include <QSessionManager>

int main(int argc, char *argv[])
{
    WendrixApplication app(argc, argv);
    // One instance only: a second start brings the running window to the front and ends,
    // before any window of its own exists. The guard comes before the application name is
    // set: the lock records the name of the running program ("wendrix") and judges a lock
    // stale when that name no longer runs.
    SingleInstance guard;
    if (!guard.acquire()) {
        InstanceActivation::requestActivation();
        return 0;
    }
    QApplication::setApplicationName(QStringLiteral("Wendrix"));
    // No display name: Qt would append it to every dialog title (" — Wendrix"); the titles are
    // the dialogs' own captions.

    // The system ending the program closes the window as the user would: a running reception
    // is stored, the logbook closed, the window state kept. Taken over before the window
    // exists; a request that comes while it starts waits for the event loop.
    ShutdownSignals shutdownSignals;
    MainWindow mainWindow;
    InstanceActivation activation;
    QObject::connect(&activation, &InstanceActivation::activationRequested, &mainWindow,
                     &MainWindow::bringToFront);
    activation.listen();
    mainWindow.show();
    QObject::connect(&shutdownSignals, &ShutdownSignals::shutdownRequested, &mainWindow,
                     &MainWindow::closeForShutdown);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow,
                     &MainWindow::saveReceptionJournal);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow,
                     [&mainWindow] { mainWindow.closeForShutdown(QStringLiteral("Sitzung beendet")); });
    return app.exec();
}
