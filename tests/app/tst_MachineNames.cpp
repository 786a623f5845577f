// Machine names on the real main window: names that upper-casing would change, names typed
// and refused, names defined twice, an empty name, the spelling of the start machine. The
// ports name no device; the profile in use shows which machine's settings were loaded.

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

QSettings UserFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

// A machine with its own port number and baud rate, so that a test sees whose settings are used.
void StoreMachine(const QString &name, int comPort, int baud)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.ComPort = comPort;
    p.Baud = baud;
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
}

void SetStartupMachine(const QString &name)
{
    MachineProfile p;
    p.MachineName = name;
    writeStartupMachine(p, SettingsRoot::User);
}

QString StartupMachine()
{
    return UserFile().value(QStringLiteral("SOFTWARE/Wendrix/Startup/Machine")).toString();
}

} // namespace

class TestMachineNames : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MainWindow> window;

    QComboBox *combo() { return window->findChild<QComboBox *>(QStringLiteral("machineCombo")); }
    QStringList entries()
    {
        QStringList names;
        for (int i = 0; i < combo()->count(); ++i)
            names << combo()->itemText(i);
        return names;
    }
    // The operator picks an entry of the list, as the popup does.
    void choose(const QString &name)
    {
        const int index = combo()->findText(name, Qt::MatchExactly);
        QVERIFY2(index >= 0, qPrintable(name));
        combo()->setCurrentIndex(index);
        emit combo()->activated(index);
    }
    void type(const QString &keys)
    {
        QLineEdit *edit = combo()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    void start()
    {
        window = std::make_unique<MainWindow>();
        window->show();
    }
    void restart()
    {
        QVERIFY(window->close());
        window.reset();
        start();
    }
    void defineMachine(const QString &name)
    {
        window->askForNewMachine();
        auto *box = window->findChild<QInputDialog *>(QStringLiteral("machineNameBox"));
        QVERIFY(box);
        box->setTextValue(name);
        box->accept();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        StoreMachine(QStringLiteral("STANDARD"), 1, 2400);
        SetStartupMachine(QStringLiteral("STANDARD"));
    }
    void cleanup()
    {
        window.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    // Chosen from the list, each machine's own port, folders and logbook are used, the list
    // shows it as stored, and the next start runs with its whole profile.
    void namesWithUmlautsAndSharpS_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("Stoßmaschine") << "Stoßmaschine" << QStringList{"STANDARD", "Stoßmaschine"};
        QTest::newRow("FRÄSE") << "FRÄSE" << QStringList{"FRÄSE", "STANDARD"};
        QTest::newRow("Große") << "Große" << QStringList{"Große", "STANDARD"};
    }
    void namesWithUmlautsAndSharpS()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, list);
        StoreMachine(name, 7, 19200);
        start();
        QCOMPARE(entries(), list);
        choose(name);

        const QString folder = env->home() + "/Werkstatt/" + name;
        QCOMPARE(window->profile().MachineName, name);
        QCOMPARE(window->profile().ComPort, 7);
        QCOMPARE(window->profile().Baud, 19200);
        QCOMPARE(window->profile().SourcePath, folder + "/Quelle");
        QCOMPARE(window->profile().LogbookFile, folder + "/" + name + ".txt");
        QCOMPARE(combo()->currentText(), name);
        QCOMPARE(StartupMachine(), name);

        restart();
        QCOMPARE(window->profile().MachineName, name);
        QCOMPARE(window->profile().ComPort, 7);
        QCOMPARE(window->profile().Baud, 19200);
        QCOMPARE(window->profile().LogbookFile, folder + "/" + name + ".txt");
        QCOMPARE(combo()->currentText(), name);
        QCOMPARE(entries(), list);
    }

    // A typed name that names no machine, or no valid one, is refused; once the box is left
    // it shows the machine in use again, which is what close stores and the next start shows.
    void refusedNameGivesWayToTheMachineInUse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave"); // "enter" or "focus"
        QTest::newRow("no machine, Enter") << "xyz"
                                           << "enter";
        QTest::newRow("no machine, box left") << "xyz"
                                              << "focus";
        QTest::newRow("invalid name, Enter") << "x/"
                                             << "enter";
    }
    void refusedNameGivesWayToTheMachineInUse()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        StoreMachine(QStringLiteral("FRAES1"), 2, 9600);
        start();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        type(typed);
        QVERIFY(combo()->lineEdit()->hasFocus());
        QCOMPARE(combo()->currentText(), typed); // still being typed
        QCOMPARE(window->profile().MachineName, QStringLiteral("STANDARD"));
        if (leave == QLatin1String("enter")) {
            QTest::keyClick(combo()->lineEdit(), Qt::Key_Return);
        } else {
            // The operator clicks into the editor.
            window->findChild<QWidget *>(QStringLiteral("editor"))->setFocus(Qt::MouseFocusReason);
        }
        QTRY_COMPARE(combo()->currentText(), QStringLiteral("STANDARD"));

        type(typed); // typed again and the window closed straight away
        restart();
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Main/Options/cbMaschine.Text").toString(),
                 QStringLiteral("STANDARD"));
        QCOMPARE(combo()->currentText(), QStringLiteral("STANDARD"));
        QCOMPARE(window->profile().MachineName, QStringLiteral("STANDARD"));
        QCOMPARE(window->profile().Baud, 2400);
    }

    // A box text stored by an older version that is not the start machine: the box shows the
    // machine whose settings are in use.
    void storedBoxTextOfAnotherMachineIsNotShown()
    {
        StoreMachine(QStringLiteral("FRAES1"), 2, 9600);
        UserFile().setValue("SOFTWARE/Wendrix/Main/Options/cbMaschine.Text", "FRAES1");
        start();
        QCOMPARE(combo()->currentText(), QStringLiteral("STANDARD"));
        QCOMPARE(window->profile().Baud, 2400);
    }

    // Defining a machine that exists (in any case of its name) lists it once; the last machine
    // can never be removed, however often it was defined.
    void definedAgainIsListedOnceAndTheLastStays()
    {
        StoreMachine(QStringLiteral("Fraes1"), 2, 9600);
        start();
        for (const QString name :
             {QStringLiteral("Fraes1"), QStringLiteral("FRAES1"), QStringLiteral("standard")})
            defineMachine(name);
        QCOMPARE(entries(), (QStringList{"Fraes1", "STANDARD"}));
        QCOMPARE(window->profile().MachineName, QStringLiteral("STANDARD"));
        QCOMPARE(combo()->currentText(), QStringLiteral("STANDARD"));

        auto *remove = window->findChild<QAction *>(QStringLiteral("removeMachineAction"));
        MessageBox::setAutoAnswer(QMessageBox::Yes);
        emit window->findChild<QMenu *>(QStringLiteral("machineMenu"))->aboutToShow();
        QVERIFY(remove->isEnabled());
        remove->trigger();
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"Fraes1"});
        QCOMPARE(entries(), QStringList{"Fraes1"});

        defineMachine(QStringLiteral("FRAES1"));
        QCOMPARE(entries(), QStringList{"Fraes1"});
        emit window->findChild<QMenu *>(QStringLiteral("machineMenu"))->aboutToShow();
        QVERIFY(!remove->isEnabled());
        window->removeMachine();
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Die letzte Maschine kann nicht entfernt werden."));
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"Fraes1"});
    }

    // The start machine stored in another spelling than its key: the start takes the key's,
    // as a switch does, so that one machine writes one logbook.
    void startTakesTheStoredSpelling()
    {
        StoreMachine(QStringLiteral("Fraes1"), 2, 9600);
        SetStartupMachine(QStringLiteral("FRAES1"));
        start();
        QCOMPARE(window->profile().MachineName, QStringLiteral("Fraes1"));
        QCOMPARE(window->profile().Baud, 9600);
        QCOMPARE(window->profile().LogbookFile, env->home() + "/Werkstatt/Fraes1/Fraes1.txt");
        QCOMPARE(combo()->currentText(), QStringLiteral("Fraes1"));
        QCOMPARE(StartupMachine(), QStringLiteral("Fraes1"));
    }

    // An empty start machine beside machines named like a machine's subkeys: nothing of theirs
    // is read, and the start shows no error.
    void emptyStartMachineReadsNoOtherMachine()
    {
        StoreMachine(QStringLiteral("Options"), 5, 4800);
        StoreMachine(QStringLiteral("ComPort"), 6, 600);
        SetStartupMachine(QString());
        const int shown = MessageBox::shownCount();
        start();
        QCOMPARE(MessageBox::shownCount(), shown);
        QVERIFY(window->profile().Baud != 4800 && window->profile().Baud != 600);
        QVERIFY(window->profile().ComPort != 5 && window->profile().ComPort != 6);
    }
};

QTEST_MAIN(TestMachineNames)
#include "tst_MachineNames.moc"
