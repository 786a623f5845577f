#include "app/MainWindow.h"
#include "app/ProgramOptions.h"
#include "app/WendrixApplication.h"
#include "platform/InstanceActivation.h"
#include "platform/ServiceInstance.h"
#include "platform/ShutdownSignals.h"
#include "platform/SingleInstance.h"

#include "service/ShopService.h"

#include <QSessionManager>
#include <QStringList>
#include <QTextStream>

namespace {

// "wendrix --dienst": every always-on machine served without a window and without a display.
// Runs beside the window; the two never open the same port (see LockOwnerName).
// With `checkOnly` ("--dienst --pruefen"): tells what the service would serve, then ends.
int runService(int argc, char *argv[], bool checkOnly)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Wendrix"));
    QTextStream out(stdout);
    const auto tell = [&out](const QString &line) { out << line << Qt::endl; };
    tell(ProgramOptions::versionText());
    ServiceInstance instance;
    if (!instance.acquire()) {
        tell(QStringLiteral("Der Dienst läuft schon (PID %1).").arg(ServiceInstance::runningPid()));
        if (checkOnly)
            tell(QStringLiteral(
                     "Er hält die Schnittstellen; zum Prüfen erst anhalten: systemctl --user stop ") +
                 ServiceInstance::unitName());
        return 1;
    }
    if (!instance.takenOver().isEmpty())
        tell(instance.takenOver());
    if (checkOnly)
        return ShopService(tell).check();
    ShutdownSignals shutdownSignals;
    ShopService service(tell);
    QObject::connect(&shutdownSignals, &ShutdownSignals::shutdownRequested, &service, &ShopService::stop);
    QObject::connect(&service, &ShopService::finished, &app, &QCoreApplication::quit);
    if (!service.start())
        return 2;
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramOptions options = ProgramOptions::parse(arguments, ProgramOptions::displayAvailable());
    switch (options.mode) {
    case ProgramOptions::Mode::Print: {
        QTextStream(options.printToError ? stderr : stdout) << options.text;
        return options.exitCode;
    }
    case ProgramOptions::Mode::Service:
        return runService(argc, argv, options.checkOnly);
    case ProgramOptions::Mode::Window:
        break;
    }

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
    if (!guard.takenOver().isEmpty())
        QTextStream(stdout) << guard.takenOver() << Qt::endl;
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
