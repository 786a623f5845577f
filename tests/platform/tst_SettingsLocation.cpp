#include "TestEnvironment.h"
#include "platform/SettingsLocation.h"

#include <QtTest>

Q_DECLARE_METATYPE(SettingsRoot)

class TestSettingsLocation : public QObject
{
    Q_OBJECT

private slots:
    // Every key path the program uses, in both roots, with the key it lands in on Windows and
    // the group it becomes in the Linux file.
    void keyPaths_data()
    {
        QTest::addColumn<SettingsRoot>("root");
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("registryKey");
        QTest::addColumn<QString>("group");

        struct Path
        {
            const char *keyPath;
            const char *below; // the key below the hive, and with '/' the group
        };
        const Path paths[] = {
            {"\\SOFTWARE\\Wendrix\\Maschinen\\FRAES1\\Options",
             "SOFTWARE\\Wendrix\\Maschinen\\FRAES1\\Options"},
            {"\\SOFTWARE\\Wendrix\\Maschinen\\FRAES1\\ComPort",
             "SOFTWARE\\Wendrix\\Maschinen\\FRAES1\\ComPort"},
            {"\\SOFTWARE\\Wendrix\\Maschinen\\Dreh Bank 2\\Options",
             "SOFTWARE\\Wendrix\\Maschinen\\Dreh Bank 2\\Options"},
            {"\\SOFTWARE\\Wendrix\\Maschinen", "SOFTWARE\\Wendrix\\Maschinen"},
            {"\\SOFTWARE\\Wendrix\\Startup", "SOFTWARE\\Wendrix\\Startup"},
            {"\\SOFTWARE\\Wendrix\\Main\\Windows", "SOFTWARE\\Wendrix\\Main\\Windows"},
            {"\\SOFTWARE\\Wendrix\\Browser\\Options", "SOFTWARE\\Wendrix\\Browser\\Options"},
            {"\\SOFTWARE\\Wendrix\\Ports", "SOFTWARE\\Wendrix\\Ports"},
            // No leading separator, a trailing one: the same key.
            {"SOFTWARE\\Wendrix\\Startup", "SOFTWARE\\Wendrix\\Startup"},
            {"\\SOFTWARE\\Wendrix\\Startup\\", "SOFTWARE\\Wendrix\\Startup"},
            // Names are kept as asked for; the store finds the stored spelling itself.
            {"\\software\\WENDRIX\\maschinen", "software\\WENDRIX\\maschinen"},
        };
        const struct
        {
            SettingsRoot root;
            const char *name;
            const char *hive;
        } roots[] = {{SettingsRoot::User, "user", "HKEY_CURRENT_USER"},
                     {SettingsRoot::Machine, "machine", "HKEY_LOCAL_MACHINE"}};
        for (const auto &root : roots)
            for (const Path &path : paths) {
                const QString below = QString::fromUtf8(path.below);
                QTest::addRow("%s %s", root.name, path.keyPath)
                    << root.root << QString::fromUtf8(path.keyPath)
                    << QString::fromUtf8(root.hive) + QLatin1Char('\\') + below
                    << QString(below).replace(QLatin1Char('\\'), QLatin1Char('/'));
            }
    }

    void keyPaths()
    {
        QFETCH(SettingsRoot, root);
        QFETCH(QString, keyPath);
        QFETCH(QString, registryKey);
        QFETCH(QString, group);

        // Windows: the hive opened by path, the key path unchanged below it.
        const SettingsLocation onWindows = locateSettingsKey(root, keyPath, SettingsPlatform::Windows);
        QCOMPARE(onWindows.registryHive + QLatin1Char('\\') + onWindows.groupKeys.join(QLatin1Char('\\')),
                 registryKey);
        QCOMPARE(onWindows.group(), group);
        QVERIFY(!onWindows.registryHive.contains(QLatin1Char('\\')));
        QVERIFY(onWindows.organization.isEmpty());
        QVERIFY(onWindows.application.isEmpty());

        // Linux: the Wendrix/Wendrix.conf file of the root's scope, the same group.
        const SettingsLocation onLinux = locateSettingsKey(root, keyPath, SettingsPlatform::Linux);
        QVERIFY(onLinux.registryHive.isEmpty());
        QCOMPARE(onLinux.scope,
                 root == SettingsRoot::Machine ? QSettings::SystemScope : QSettings::UserScope);
        QCOMPARE(onLinux.organization, QStringLiteral("Wendrix"));
        QCOMPARE(onLinux.application, QStringLiteral("Wendrix"));
        QCOMPARE(onLinux.group(), group);
        QCOMPARE(onLinux.groupKeys, onWindows.groupKeys);
        QVERIFY(onLinux.namesKey());
    }

    // An empty name between two separators (a machine without a name) stays in the path: it
    // names no key, never the key one level up ("Maschinen\Options" would be the key of a
    // machine called "Options").
    void emptyNamesStayInThePath_data()
    {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QStringList>("groupKeys");
        QTest::newRow("Options key of an empty machine name")
            << "\\SOFTWARE\\Wendrix\\Maschinen\\\\Options"
            << QStringList{"SOFTWARE", "Wendrix", "Maschinen", "", "Options"};
        QTest::newRow("ComPort key of an empty machine name")
            << "\\SOFTWARE\\Wendrix\\Maschinen\\\\ComPort"
            << QStringList{"SOFTWARE", "Wendrix", "Maschinen", "", "ComPort"};
        QTest::newRow("doubled separator")
            << "\\SOFTWARE\\\\Wendrix" << QStringList{"SOFTWARE", "", "Wendrix"};
        QTest::newRow("two at the start") << "\\\\SOFTWARE" << QStringList{"", "SOFTWARE"};
    }
    void emptyNamesStayInThePath()
    {
        QFETCH(QString, keyPath);
        QFETCH(QStringList, groupKeys);
        for (const SettingsPlatform platform : {SettingsPlatform::Linux, SettingsPlatform::Windows}) {
            const SettingsLocation location = locateSettingsKey(SettingsRoot::User, keyPath, platform);
            QCOMPARE(location.groupKeys, groupKeys);
            QVERIFY(!location.namesKey());
        }
    }

    // On this system the roots open the files the program has always used.
    void opensTheLinuxFiles()
    {
        QCOMPARE(hostSettingsPlatform(), SettingsPlatform::Linux);
        TestEnvironment env;
        const auto user = locateSettingsKey(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix")).open();
        QCOMPARE(user->format(), QSettings::NativeFormat);
        QCOMPARE(user->fileName(), env.userSettingsDir() + QStringLiteral("/Wendrix/Wendrix.conf"));
        QVERIFY(!user->fallbacksEnabled());
        const auto machine =
            locateSettingsKey(SettingsRoot::Machine, QStringLiteral("\\SOFTWARE\\Wendrix")).open();
        QCOMPARE(machine->fileName(), env.machineSettingsDir() + QStringLiteral("/Wendrix/Wendrix.conf"));
        QVERIFY(!machine->fallbacksEnabled());
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_SettingsLocation.moc"
