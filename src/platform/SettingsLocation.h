#pragma once

#include "platform/SettingsKey.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// The systems whose settings store layout the program knows.
enum class SettingsPlatform { Linux, Windows };

// The system this program was built for.
SettingsPlatform hostSettingsPlatform();

// Where one key of the settings store lives on one system: the QSettings to open and the
// group inside it.
//
// Linux: QSettings(NativeFormat, scope, "Wendrix", "Wendrix"), i.e. the file
// Wendrix/Wendrix.conf in the user's or the machine-wide configuration folder; the key path
// becomes the group, "\SOFTWARE\Wendrix\Startup" the group "SOFTWARE/Wendrix/Startup".
//
// Windows: QSettings("HKEY_CURRENT_USER", NativeFormat) (HKEY_LOCAL_MACHINE for the
// machine-wide root) with the same group, so that the key path lands unchanged below the
// hive: HKEY_CURRENT_USER\SOFTWARE\Wendrix\Startup.
struct SettingsLocation
{
    // Windows: the registry hive opened as QSettings(registryHive, NativeFormat).
    // Empty on Linux, where scope, organization and application name the file.
    QString registryHive;
    QSettings::Scope scope = QSettings::UserScope;
    QString organization;
    QString application;
    // The group inside the opened settings, one key name per entry, spelt as asked for. An
    // empty name stays where it stands: a path with an empty machine name must not lose it
    // and land in the key of a machine called "Options".
    QStringList groupKeys;

    QString group() const { return groupKeys.join(QLatin1Char('/')); }
    // Whether the path can name a key at all: no key has an empty name.
    bool namesKey() const { return !groupKeys.contains(QString()); }

    // Opens the settings with fallbacks off: the user's root must not show the
    // machine-wide values, nor the other way round.
    std::unique_ptr<QSettings> open() const;

private:
    void keepParsed(const QString &fileName) const;
};

// The location of the key `registryPath` (e.g. "\SOFTWARE\Wendrix\Maschinen\FRAES1\Options")
// of `root` on `platform`. One separator at the start and one at the end are dropped; every
// other separator separates two names, an empty one included.
SettingsLocation locateSettingsKey(SettingsRoot root, const QString &registryPath,
                                   SettingsPlatform platform = hostSettingsPlatform());
