/*
 * Runs installGermanTranslations on itself when constructed. It delivers every event inside a try
 * block, so a SettingsError or other std::exception from a handler becomes an error report rather
 * than leaving the event loop.
 */
#include "app/WendrixApplication.h"

#include "app/GermanTranslations.h"
#include "library/ApplicationError.h"
#include "platform/SettingsKey.h"

WendrixApplication::WendrixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installGermanTranslations(*this);
}

bool WendrixApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SettingsError &error) {
        showApplicationError(error.message());
    } catch (const std::exception &error) {
        showApplicationError(QString::fromLocal8Bit(error.what()));
    }
    // After a caught error the event counts as not handled.
    return false;
}
