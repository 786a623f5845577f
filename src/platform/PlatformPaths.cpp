#include "platform/PlatformPaths.h"

#include "platform/SettingsKey.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace PlatformPaths {

QString workshopRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Werkstatt");
#else
    return QDir::homePath() + QStringLiteral("/Werkstatt");
#endif
}

QString fileSystemRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\");
#else
    return QStringLiteral("/");
#endif
}

QString serialDeviceName(int comNumber)
{
    const QString valueName = QStringLiteral("COM%1").arg(comNumber);
    SettingsKey ports(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
    if (ports.exists()) {
        const QString device = ports.readText(valueName);
        if (!device.isEmpty())
            return device;
    }
#ifdef Q_OS_WIN
    return valueName;
#else
    if (comNumber >= 1 && comNumber <= 32)
        return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
    if (comNumber >= 33 && comNumber <= 42)
        return QStringLiteral("/dev/ttyUSB%1").arg(comNumber - 33);
    if (comNumber >= 43 && comNumber <= 50)
        return QStringLiteral("/dev/ttyACM%1").arg(comNumber - 43);
    return QString(); // no device: the port watch keeps trying and never opens anything

#endif
}

QList<int> mappedComNumbers()
{
    QList<int> numbers;
    SettingsKey ports(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
    if (!ports.exists())
        return numbers;
    static const QRegularExpression comValue(QStringLiteral("^COM([1-9][0-9]*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString &name : ports.valueNames()) {
        const QRegularExpressionMatch match = comValue.match(name);
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok && !ports.readText(name).isEmpty() && !numbers.contains(number))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace PlatformPaths
