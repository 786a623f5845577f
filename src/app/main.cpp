#include "app/WendrixApplication.h"
#include "app/WendrixMain.h"
#include "platform/SingleInstance.h"

int main(int argc, char *argv[])
{
    WendrixApplication app(argc, argv);
    // One instance only: a second start ends at once, silently, before any window exists.
    // The guard comes before the application name is set: the lock records the name of the
    // running program ("wendrix") and judges a lock stale when that name no longer runs.
    SingleInstance guard;
    if (!guard.acquire())
        return 0;
    QApplication::setApplicationName(QStringLiteral("Wendrix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wendrix"));
    TMainApp mainWindow;
    mainWindow.show();
    return app.exec();
}
