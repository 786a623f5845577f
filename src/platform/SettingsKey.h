#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <stdexcept>

class QSettings;

// The two settings roots: the current user's and the machine-wide one (HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE on Windows).
enum class SettingsRoot { User, Machine };

// A failed read of a stored value; message() is the text shown to the user.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One key of the settings store, addressed by a registry path such as
// "\SOFTWARE\Wendrix\Maschinen\FRAES1\Options". Key and value names compare without regard
// to case: an existing key or value is found whatever the case of the name asked for, and
// a write goes into the existing one. A path with an empty name (an empty machine name
// between two separators) names no key: it never exists, reads nothing, writes nothing.
// Each SettingsKey opens the store when created and
// flushes it when destroyed, so nothing is held open between operations.
class SettingsKey
{
public:
    SettingsKey(SettingsRoot root, const QString &registryPath);
    ~SettingsKey();
    SettingsKey(const SettingsKey &) = delete;
    SettingsKey &operator=(const SettingsKey &) = delete;

    // The key exists when it holds a value or a subkey.
    bool exists() const;
    QStringList subKeyNames() const;
    QStringList valueNames() const;
    bool hasValue(const QString &name) const;

    // A missing text reads as an empty text.
    QString readText(const QString &name) const;
    // A missing number throws "Failed to get data for '<name>'", a value that is not a
    // whole number throws "Invalid data type for '<name>'".
    int readInteger(const QString &name) const;
    // Any number other than 0 reads as yes; errors as for readInteger.
    bool readBool(const QString &name) const;

    void writeText(const QString &name, const QString &value);
    void writeInteger(const QString &name, int value);
    void writeBool(const QString &name, bool value);

    // Deletes the key with all its values and subkeys.
    void removeKey();

    // Writes what was changed through this key to the store now and checks that it arrived:
    // false, with `error` (when given) set to "Einstellungen konnten nicht gespeichert werden:
    // <file> (<reason>)", when the store could not be written (a read-only file or folder,
    // a full disk).
    bool commit(QString *error = nullptr);

    // Whether two key or value names name the same key: compared character by character
    // with Qt's simple case folding, as the registry compares them. Never through
    // toUpper(): "ß" becomes "SS" there, and "Stoßmaschine" would name a key that does not
    // exist. Machine names compare by this rule wherever they are compared.
    static bool sameName(const QString &a, const QString &b);

    // The settings group this key maps to, in the case stored (for tests and diagnostics).
    QString groupPath() const { return m_group; }

    // How many keys were opened in this process, each one a look into the store: tests
    // count what an operation costs with it.
    static qint64 openCount() { return s_openCount; }

private:
    QString storedValueName(const QString &name) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_group;
    bool m_namesKey = true; // false for a path with an empty name: no key at all
    static std::atomic<qint64> s_openCount;
};
