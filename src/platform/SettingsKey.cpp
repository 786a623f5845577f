#include "platform/SettingsKey.h"

#include "platform/SettingsLocation.h"

#include <QSettings>

namespace {

QString FindIgnoringCase(const QStringList &names, const QString &wanted)
{
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

} // namespace

SettingsError::SettingsError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

std::atomic<qint64> SettingsKey::s_openCount = 0;

SettingsKey::SettingsKey(SettingsRoot root, const QString &registryPath)
{
    ++s_openCount;
    const SettingsLocation location = locateSettingsKey(root, registryPath);
    m_settings = location.open();
    // A key that exists spelt as asked for is taken at once: looking at what lies below it
    // costs what it holds, while asking each level for its subkeys walks the whole store
    // (every machine's values) at the upper levels.
    const QString asked = location.group();
    if (!asked.isEmpty()) {
        m_settings->beginGroup(asked);
        if (!m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty()) {
            m_group = m_settings->group();
            return;
        }
        m_settings->endGroup();
    }
    // Otherwise walk the group one key at a time, taking the stored spelling of every key
    // that exists.
    bool existing = true;
    for (const QString &part : location.groupKeys) {
        QString name = part;
        if (existing) {
            const QString stored = FindIgnoringCase(m_settings->childGroups(), part);
            if (stored.isEmpty())
                existing = false;
            else
                name = stored;
        }
        m_settings->beginGroup(name);
    }
    m_group = m_settings->group();
}

SettingsKey::~SettingsKey() = default;

bool SettingsKey::exists() const
{
    return !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
}

void SettingsKey::removeKey()
{
    m_settings->remove(QString()); // an empty name removes everything in the current group
}

QStringList SettingsKey::subKeyNames() const
{
    return m_settings->childGroups();
}

QString SettingsKey::storedValueName(const QString &name) const
{
    const QString stored = FindIgnoringCase(m_settings->childKeys(), name);
    return stored.isEmpty() ? name : stored;
}

bool SettingsKey::hasValue(const QString &name) const
{
    return m_settings->contains(storedValueName(name));
}

QString SettingsKey::readText(const QString &name) const
{
    return m_settings->value(storedValueName(name)).toString();
}

int SettingsKey::readInteger(const QString &name) const
{
    const QVariant value = m_settings->value(storedValueName(name));
    if (!value.isValid())
        throw SettingsError(QStringLiteral("Failed to get data for '%1'").arg(name));
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw SettingsError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return number;
}

bool SettingsKey::readBool(const QString &name) const
{
    return readInteger(name) != 0;
}

void SettingsKey::writeText(const QString &name, const QString &value)
{
    m_settings->setValue(storedValueName(name), value);
}

void SettingsKey::writeInteger(const QString &name, int value)
{
    m_settings->setValue(storedValueName(name), value);
}

void SettingsKey::writeBool(const QString &name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}
