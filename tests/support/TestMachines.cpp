#include "TestMachines.h"

#include "library/ProfileStore.h"
#include "platform/SettingsLocation.h"

#include <QDir>

MachineProfile StoreTestMachine(const QString &name, int comPort, bool alwaysOn)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.ComPort = comPort;
    p.Baud = 9600;
    p.Databits = 8;
    p.Parity = ParityKind::None;
    p.ExitDelay = p.BreakDelay = p.StopDelay = p.StartDelay = 1;
    p.AlwaysOn = alwaysOn;
    computeDerivedValues(p);
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
    return p;
}

void StoreManyTestMachines(const QString &prefix, const QStringList &devices)
{
    const auto name = [&](qsizetype n) {
        return prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    };
    const MachineProfile first = StoreTestMachine(name(1), 1, true);
    const std::unique_ptr<QSettings> settings =
        locateSettingsKey(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix")).open();
    settings->beginGroup(QStringLiteral("SOFTWARE/Wendrix"));
    const QString firstGroup = QStringLiteral("Maschinen/") + first.MachineName;
    settings->beginGroup(firstGroup);
    QList<std::pair<QString, QVariant>> values;
    for (const QString &key : settings->allKeys())
        values.append({key, settings->value(key)});
    settings->endGroup();
    for (qsizetype n = 1; n <= devices.size(); ++n) {
        const QString machine = name(n);
        for (const auto &[key, value] : values) {
            QVariant copy = value;
            if (key.compare(QStringLiteral("ComPort/ComPort"), Qt::CaseInsensitive) == 0)
                copy = int(n);
            else if (value.typeId() == QMetaType::QString)
                copy = value.toString().replace(first.MachineName, machine);
            if (key.endsWith(QStringLiteral("Path"), Qt::CaseInsensitive))
                QDir().mkpath(copy.toString()); // the machine's folders, as a new profile gets them
            settings->setValue(QStringLiteral("Maschinen/") + machine + QLatin1Char('/') + key, copy);
        }
        settings->setValue(QStringLiteral("Ports/COM%1").arg(n), devices.at(n - 1));
    }
    settings->sync();
}
