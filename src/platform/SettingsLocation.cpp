#include "platform/SettingsLocation.h"

#include <map>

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
    if (registryHive.isEmpty())
        keepParsed(settings->fileName());
    return settings;
}

// Qt keeps a settings file parsed while some QSettings has it open; once none has, the file
// stays parsed only while it is small (Qt's cache of unused files is a few thousand values).
// A shop of many machines is larger: every key opened would parse the whole file again, and
// serving 256 machines took half a minute. One QSettings per file, kept for the whole run,
// keeps it parsed; Qt still reads the file again when it has changed on the disk.
void SettingsLocation::keepParsed(const QString &fileName) const
{
    // Never destroyed: it must outlive every QSettings, up to the end of the process.
    static auto *kept = new std::map<QString, std::unique_ptr<QSettings>>();
    if (kept->find(fileName) == kept->end())
        kept->emplace(fileName,
                      std::make_unique<QSettings>(QSettings::NativeFormat, scope, organization, application));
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
