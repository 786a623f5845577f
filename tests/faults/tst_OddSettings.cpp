// The program starts with a settings file that a person or another program has spoiled:
// values of the wrong type, missing, huge, negative or empty. It says what it could not
// read, in the store's own words, and comes up all the same.

#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"

#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Key prefix of the "Standard" machine in the user store; group and value names are appended to
// it.
const QString Machine = QStringLiteral("SOFTWARE/Wendrix/Maschinen/Standard/");

QSettings UserFile()
{
    // Reads the same user store that StoreStandard fills, as the key listing in startGoesOn_data
    // shows.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

} // namespace

using ValueChanges = QList<QPair<QString, QString>>; // value below the machine's key, new text

class TestOddSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Answers every message box with Ok, so that starting the window does not block.
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        StoreStandard();
    }

    // The machine "Standard" with its defaults, as the first start leaves it.
    static void StoreStandard()
    {
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("Standard"));
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(p.MachineName));
        writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(p.MachineName));
        writeStartupMachine(p, SettingsRoot::User);
    }

    void cleanup()
    {
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    void startGoesOn_data()
    {
        QTest::addColumn<ValueChanges>("changes");
        // A null text in changes removes the value; an empty text is written as an empty value.
        QTest::addColumn<QString>("message"); // the last one shown; empty: none

        QTest::newRow("text for a number")
            << ValueChanges{{"Options/LineDelay", "abc"}} << "Invalid data type for 'LineDelay'";
        // 99999999999 exceeds the int maximum of 2147483647.
        QTest::newRow("number beyond the int range")
            << ValueChanges{{"ComPort/Baud", "99999999999"}} << "Invalid data type for 'Baud'";
        QTest::newRow("missing yes/no")
            << ValueChanges{{"Options/FileTime", QString()}} << "Failed to get data for 'FileTime'";
        QTest::newRow("huge numbers")
            << ValueChanges{{"Options/Header", "2147483647"},     {"Options/Trailer", "2147483647"},
                            {"Options/StartDelay", "2147483647"}, {"Options/LineSpace", "2147483647"},
                            {"Options/LineSize", "2147483647"},   {"ComPort/Baud", "2147483647"},
                            {"ComPort/Databits", "2147483647"}}
            << QString();
        QTest::newRow("negative delays")
            << ValueChanges{{"Options/StartDelay", "-5"},  {"Options/SendDelay", "-1"},
                            {"Options/LineDelay", "-100"}, {"Options/StopDelay", "-2147483648"},
                            {"Options/ExitDelay", "-1"},   {"Options/BreakDelay", "-1"},
                            {"ComPort/ComPort", "-3"},     {"Options/Header", "-7"}}
            << QString();
        ValueChanges empty;
        // Data functions run before init, so a local environment holds the defaults whose keys are
        // listed. It is discarded when the function returns.
        const TestEnvironment store;
        StoreStandard();
        for (const QString &group : {QStringLiteral("Options"), QStringLiteral("ComPort")}) {
            QSettings file = UserFile();
            file.beginGroup(Machine + group);
            for (const QString &key : file.childKeys())
                empty.append({group + u'/' + key, QStringLiteral("")});
        }
        // Guards against a listing that finds nothing and would make the row test nothing.
        QVERIFY(empty.size() > 40);
        QTest::newRow("empty text for every value") << empty << "Invalid data type for 'ComPort'";
    }

    void startGoesOn()
    {
        QFETCH(ValueChanges, changes);
        QFETCH(QString, message);
        {
            QSettings file = UserFile();
            for (const auto &[name, text] : changes) {
                if (text.isNull())
                    file.remove(Machine + name);
                else
                    file.setValue(Machine + name, text);
            }
        }
        const int boxesBefore = MessageBox::shownCount();
        // Constructing the window reads the settings and shows any message.
        MainWindow window;
        if (message.isEmpty()) {
            QCOMPARE(MessageBox::shownCount(), boxesBefore);
        } else {
            QVERIFY(MessageBox::shownCount() > boxesBefore);
            QCOMPARE(MessageBox::lastText(), message);
        }
        // The activity text must appear whatever happened with the settings.
        QCOMPARE(window.statusText(StatusPanel::Activity), QStringLiteral("Protokoll gestartet"));
        QVERIFY(window.profile().HeaderText.size() <= MaxControlTextLength);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

QTEST_MAIN(TestOddSettings)
#include "tst_OddSettings.moc"
