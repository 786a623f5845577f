#include "platform/SettingsKey.h"

#include "platform/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>

namespace {

QString FindIgnoringCase(const QStringList &names, const QString &wanted)
{
    for (const QString &name : names)
        if (SettingsKey::sameName(name, wanted))
            return name;
    return QString();
}

// Why the settings file could not be written, in words an operator can act on. The store
// itself only says that it failed; the file, its folder and its disk tell why.
QString WriteFailureReason(const QString &fileName, QSettings::Status status)
{
    if (status == QSettings::FormatError)
        return QStringLiteral("Datei nicht lesbar");
    const QFileInfo file(fileName);
    QDir folder = file.absoluteDir();
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    const QStorageInfo disk(folder.absolutePath());
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("Datenträger schreibgeschützt");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("Datei schreibgeschützt");
    if (!QFileInfo(folder.absolutePath()).isWritable())
        return QStringLiteral("Ordner schreibgeschützt");
    // The file is written anew beside the old one before it replaces it.
    if (disk.isValid() && disk.bytesAvailable() < file.size() + 4096)
        return QStringLiteral("Datenträger voll");
    return QStringLiteral("Schreibfehler");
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
    // A path with an empty name names no key: it reads nothing and writes nothing, as a key
    // that cannot be opened or created.
    m_namesKey = location.namesKey();
    if (!m_namesKey)
        return;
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

bool SettingsKey::sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool SettingsKey::commit(QString *error)
{
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("Einstellungen konnten nicht gespeichert werden: %1 (%2)")
                     .arg(QDir::toNativeSeparators(m_settings->fileName()),
                          WriteFailureReason(m_settings->fileName(), status));
    return false;
}

bool SettingsKey::exists() const
{
    return m_namesKey && (!m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty());
}

void SettingsKey::removeKey()
{
    if (!m_namesKey)
        return;
    m_settings->remove(QString()); // an empty name removes everything in the current group
}

QStringList SettingsKey::subKeyNames() const
{
    return m_namesKey ? m_settings->childGroups() : QStringList();
}

QString SettingsKey::storedValueName(const QString &name) const
{
    const QString stored = FindIgnoringCase(m_settings->childKeys(), name);
    return stored.isEmpty() ? name : stored;
}

QStringList SettingsKey::valueNames() const
{
    return m_namesKey ? m_settings->childKeys() : QStringList();
}

bool SettingsKey::hasValue(const QString &name) const
{
    return m_namesKey && m_settings->contains(storedValueName(name));
}

QString SettingsKey::readText(const QString &name) const
{
    return m_namesKey ? m_settings->value(storedValueName(name)).toString() : QString();
}

int SettingsKey::readInteger(const QString &name) const
{
    const QVariant value = m_namesKey ? m_settings->value(storedValueName(name)) : QVariant();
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
    if (m_namesKey)
        m_settings->setValue(storedValueName(name), value);
}

void SettingsKey::writeInteger(const QString &name, int value)
{
    if (m_namesKey)
        m_settings->setValue(storedValueName(name), value);
}

void SettingsKey::writeBool(const QString &name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}
