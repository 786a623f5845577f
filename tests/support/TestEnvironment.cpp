#include "TestEnvironment.h"

#include "platform/SettingsKey.h"

#include <QDir>
#include <QProcess>
#include <QSettings>

void StartServiceWithoutDisplay(QProcess &service, const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    service.setProcessEnvironment(environment);
    service.start(program, {QStringLiteral("--dienst")});
}

TestEnvironment::TestEnvironment() : m_oldHome(qgetenv("HOME"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("user-config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("machine-config"));
    qputenv("HOME", home().toLocal8Bit());
    // The program's data (the reception journals) below the home folder too.
    qputenv("XDG_DATA_HOME", QDir(home()).filePath(QStringLiteral(".local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", userSettingsDir().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", machineSettingsDir().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettingsDir());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, machineSettingsDir());
    // The ports a test does not give a pseudo-terminal name no device, never this computer's
    // own serial ports: two tests running at once would otherwise find them taken.
    SettingsKey ports(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
    for (int com = 1; com <= 8; ++com)
        ports.writeText(QStringLiteral("COM%1").arg(com), QStringLiteral("/dev/kein-com%1").arg(com));
    ports.commit();
}

TestEnvironment::~TestEnvironment()
{
    qputenv("HOME", m_oldHome);
}

QString TestEnvironment::home() const
{
    return path(QStringLiteral("home"));
}
QString TestEnvironment::userSettingsDir() const
{
    return path(QStringLiteral("user-config"));
}
QString TestEnvironment::machineSettingsDir() const
{
    return path(QStringLiteral("machine-config"));
}
QString TestEnvironment::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}
