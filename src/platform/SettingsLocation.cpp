#include "platform/SettingsLocation.h"

SettingsPlatform hostSettingsPlatform()
{
#ifdef Q_OS_WIN
    return SettingsPlatform::Windows;
#else
    return SettingsPlatform::Linux;
#endif
}

std::unique_ptr<QSettings> SettingsLocation::open() const
{
    auto settings =
        registryHive.isEmpty()
            ? std::make_unique<QSettings>(QSettings::NativeFormat, scope, organization, application)
            : std::make_unique<QSettings>(registryHive, QSettings::NativeFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

SettingsLocation locateSettingsKey(SettingsRoot root, const QString &registryPath, SettingsPlatform platform)
{
    SettingsLocation location;
    const bool machineWide = root == SettingsRoot::Machine;
    location.scope = machineWide ? QSettings::SystemScope : QSettings::UserScope;
    if (platform == SettingsPlatform::Windows) {
        // The hive itself, not an organisation/application key below Software, so that the
        // key path keeps its own "SOFTWARE\Wendrix\..." right below the hive.
        location.registryHive =
            machineWide ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
    } else {
        location.organization = QStringLiteral("Wendrix");
        location.application = QStringLiteral("Wendrix");
    }
    QStringView path(registryPath);
    if (path.startsWith(QLatin1Char('\\')))
        path = path.sliced(1);
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (!path.isEmpty())
        for (const QStringView name : path.split(QLatin1Char('\\')))
            location.groupKeys << name.toString();
    return location;
}
