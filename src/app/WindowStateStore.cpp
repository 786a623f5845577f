#include "app/WindowStateStore.h"

#include "library/WindowPlacement.h"
#include "platform/SettingsKey.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace MainStore {
namespace {

const QString WindowsKey = QStringLiteral("\\SOFTWARE\\Wendrix\\Main\\Windows");
const QString OptionsKey = QStringLiteral("\\SOFTWARE\\Wendrix\\Main\\Options");

// The window state as numbers: 0 normal, 1 minimised, 2 maximised.
enum StoredState { Normal = 0, Minimised = 1, Maximised = 2 };

struct StoredProperty
{
    const char *valueName;  // the value name under "Options"
    const char *objectName; // the child that carries the property
    const char *property;   // its Qt property
};

const StoredProperty StoredProperties[] = {
    {"smLinien.Checked", "showRulesAction", "checked"},
    {"smZeilennummer.Checked", "showLineNumbersAction", "checked"},
    {"smBackup.Checked", "makeBackupAction", "checked"},
    {"cbMaschine.Text", "machineCombo", "currentText"},
    {"mBrowser.Checked", "simpleBrowserAction", "checked"},
    {"smSyntax.Checked", "syntaxHighlightingAction", "checked"},
    {"Werkzeugweg.Checked", "toolpathAction", "checked"},
};

// The available areas of the screens (without task bars and docks), the primary one first.
QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

} // namespace

void restoreState(QWidget &window)
{
    SettingsKey key(SettingsRoot::User, WindowsKey);
    QRect stored; // invalid at the first start: nothing stored
    try {
        stored = QRect(key.readInteger(QStringLiteral("Left")), key.readInteger(QStringLiteral("Top")),
                       key.readInteger(QStringLiteral("Width")), key.readInteger(QStringLiteral("Height")));
    } catch (const SettingsError &) {
    }
    // On the screen it lands on, whole: a place stored on a larger screen, or a screen with a
    // scale factor, would cut off the status bar or most of the window.
    window.setGeometry(WindowPlacement::place(stored, window.size(), window.minimumSizeHint(),
                                              WindowPlacement::TypicalFrame, AvailableScreenAreas()));
    try {
        switch (key.readInteger(QStringLiteral("State"))) {
        case Maximised:
            window.setWindowState(Qt::WindowMaximized);
            break;
        case Minimised:
            window.setWindowState(Qt::WindowMinimized);
            break;
        default:
            window.setWindowState(Qt::WindowNoState);
            break;
        }
    } catch (const SettingsError &) {
    }
}

void storeState(const QWidget &window)
{
    SettingsKey key(SettingsRoot::User, WindowsKey);
    const Qt::WindowStates state = window.windowState();
    const int stored = state & Qt::WindowMinimized   ? Minimised
                       : state & Qt::WindowMaximized ? Maximised
                                                     : Normal;
    const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    key.writeInteger(QStringLiteral("State"), stored);
    key.writeInteger(QStringLiteral("Left"), normal.x());
    key.writeInteger(QStringLiteral("Top"), normal.y());
    key.writeInteger(QStringLiteral("Width"), normal.width());
    key.writeInteger(QStringLiteral("Height"), normal.height());
}

void restoreOptions(QWidget &window)
{
    SettingsKey key(SettingsRoot::User, OptionsKey);
    for (const StoredProperty &stored : StoredProperties) {
        QObject *object = window.findChild<QObject *>(QLatin1String(stored.objectName));
        const QString name = QLatin1String(stored.valueName);
        if (!object || !key.hasValue(name))
            continue;
        if (object->property(stored.property).typeId() == QMetaType::Bool) {
            try {
                object->setProperty(stored.property, key.readBool(name));
            } catch (const SettingsError &) {
            }
        } else {
            object->setProperty(stored.property, key.readText(name));
        }
    }
}

void storeOptions(const QWidget &window)
{
    SettingsKey key(SettingsRoot::User, OptionsKey);
    for (const StoredProperty &stored : StoredProperties) {
        const QObject *object = window.findChild<QObject *>(QLatin1String(stored.objectName));
        if (!object)
            continue;
        const QVariant value = object->property(stored.property);
        const QString name = QLatin1String(stored.valueName);
        if (value.typeId() == QMetaType::Bool)
            key.writeBool(name, value.toBool());
        else
            key.writeText(name, value.toString());
    }
}

} // namespace MainStore
