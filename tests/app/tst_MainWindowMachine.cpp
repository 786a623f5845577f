#include "app/MainWindow.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "selection/gui/FolderChooser.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

QSettings UserFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

QVariant Stored(const QString &machine, const QString &group, const QString &name)
{
    return UserFile().value(QStringLiteral("SOFTWARE/Wendrix/Maschinen/%1/%2/%3").arg(machine, group, name));
}

MachineProfile StoreMachine(const QString &name, int comPort, int baud, const QString &startChar)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.ComPort = comPort;
    p.Baud = baud;
    p.StartChar = startChar;
    p.BreakDelay = 1; // a reception begun by a lone start character ends within a second or two
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
    return p;
}

} // namespace

// The machine list, the machine definition and the two Options dialogs on the real main
// window, with pseudo-terminals as the machines' ports (COM1 for STANDARD, COM2 for FRAES1).
class TestMainWindowMachine : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> standardLine, fraesLine;
    std::unique_ptr<MainWindow> app;

    QComboBox *machineList() { return app->findChild<QComboBox *>(QStringLiteral("machineCombo")); }
    void type(const QString &keys)
    {
        QLineEdit *edit = machineList()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    QStringList listEntries()
    {
        QStringList names;
        for (int i = 0; i < machineList()->count(); ++i)
            names << machineList()->itemText(i);
        return names;
    }
    template <typename T> T *child(const char *name) { return app->findChild<T *>(QLatin1String(name)); }
    // A button of the transfer dialog: the other settings dialogs have buttons of the same names.
    QToolButton *transferButton(const char *name)
    {
        return app->findChild<TransferSettingsDialog *>()->findChild<QToolButton *>(QLatin1String(name));
    }
    void answerNameBox(const QString &text, bool confirm)
    {
        auto *box = app->findChild<QInputDialog *>(QStringLiteral("machineNameBox"));
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Maschine"));
        QCOMPARE(box->labelText(), QStringLiteral("Namen eintragen"));
        QCOMPARE(box->textValue(), QString());
        box->setTextValue(text);
        confirm ? box->accept() : box->reject();
    }
    // The port of the current machine is open with the start character as its trigger.
    void verifyStartTrigger(PseudoTerminal &line, const QByteArray &startChar)
    {
        QTRY_VERIFY_WITH_TIMEOUT(app->session().port().isOpen(), 2000);
        QSignalSpy data(&app->session().port(), &SerialPort::dataTriggerMatched);
        line.write(startChar);
        QTRY_VERIFY(!data.isEmpty());
        QCOMPARE(data.at(0).at(0).value<SerialPort::TriggerHandle>(), app->session().startCharTrigger());
        // A reception has begun: the machine list waits until it has ended.
        QVERIFY(!machineList()->isEnabled());
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        StoreMachine("STANDARD", 1, 2400, "%");
        MachineProfile fraes = StoreMachine("FRAES1", 2, 9600, "$");
        fraes.LineStart = 5;
        writeNumberingGroup(fraes, SettingsRoot::User, optionsKeyPath("FRAES1"));
        MachineProfile startup;
        startup.MachineName = "STANDARD";
        writeStartupMachine(startup, SettingsRoot::User);
        standardLine = std::make_unique<PseudoTerminal>();
        standardLine->mapToComPort(1);
        fraesLine = std::make_unique<PseudoTerminal>();
        fraesLine->mapToComPort(2);
        app = std::make_unique<MainWindow>();
        app->show();
        QTRY_VERIFY_WITH_TIMEOUT(app->session().port().isOpen(), 2000);
    }
    void cleanup()
    {
        app.reset();
        standardLine.reset();
        fraesLine.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    void typingAPrefixCompletesAndSwitches()
    {
        QCOMPARE(listEntries(), (QStringList{"FRAES1", "STANDARD"}));
        type("f");
        QCOMPARE(machineList()->currentText(), QStringLiteral("FRAES1"));
        QCOMPARE(app->profile().MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(app->profile().StartChar, QStringLiteral("$"));
        QCOMPARE(app->profile().LineStart, 5);
        QCOMPARE(app->profile().LogbookFile, env->home() + "/Werkstatt/FRAES1/FRAES1.txt");
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("FRAES1"));
        QCOMPARE(app->session().port().comNumber(), 2);
        QCOMPARE(app->session().port().baud(), 9600);
        verifyStartTrigger(*fraesLine, "$");
        // The reception of the lone "$" ends after BreakDelay; then the machine can change.
        QTRY_VERIFY_WITH_TIMEOUT(machineList()->isEnabled(), 5000);

        type("s");
        QCOMPARE(app->profile().MachineName, QStringLiteral("STANDARD"));
        QCOMPARE(app->profile().LineStart, 10);
        QCOMPARE(app->session().port().comNumber(), 1);
        verifyStartTrigger(*standardLine, "%");
    }

    // A typed name that is no machine of the list switches nothing and creates nothing: a
    // typo must not leave a phantom machine as the start machine.
    void typedNameOfNoMachineDoesNotSwitch()
    {
        type("x");
        QCOMPARE(machineList()->currentText(), QStringLiteral("x"));
        QCOMPARE(app->profile().MachineName, QStringLiteral("STANDARD"));
        QCOMPARE(app->profile().LogbookFile, env->home() + "/Werkstatt/STANDARD/STANDARD.txt");
        QCOMPARE(app->statusText(StatusPanel::Detail),
                 QStringLiteral("Maschine x nicht vorhanden – mit Maschine/Definieren anlegen"));
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("STANDARD"));
        QCOMPARE(listEntries(), (QStringList{"FRAES1", "STANDARD"}));
        QVERIFY(!readMachineList(SettingsRoot::User).contains("X", Qt::CaseInsensitive));
        QVERIFY(!QDir(env->home() + "/Werkstatt/X").exists());
        QVERIFY(app->session().port().isOpen()); // the port of the current machine stays as it was
        QCOMPARE(app->session().port().comNumber(), 1);

        type("fraes1"); // the full name of a machine, typed in any case, switches
        QCOMPARE(app->profile().MachineName, QStringLiteral("FRAES1"));
    }

    // "Maschine" / "Entfernen": the keys go, the folders with programs and logbook stay, the
    // next machine takes over; the last machine stays.
    void removeMachineKeepsItsFoldersAndSwitches()
    {
        const QString folder = env->home() + "/Werkstatt/STANDARD";
        QVERIFY(QDir().mkpath(folder));
        QFile program(folder + "/O1000.nc");
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("N10 G0 X0\r\n");
        program.close();

        MessageBox::setNextAnswer(QMessageBox::No);
        child<QAction>("removeMachineAction")->trigger();
        QCOMPARE(MessageBox::lastText(),
                 QStringLiteral("Maschine STANDARD entfernen? Programme und Logbuch bleiben erhalten."));
        QCOMPARE(readMachineList(SettingsRoot::User).size(), 2);
        QCOMPARE(app->profile().MachineName, QStringLiteral("STANDARD"));

        MessageBox::setNextAnswer(QMessageBox::Yes);
        child<QAction>("removeMachineAction")->trigger();
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"FRAES1"});
        QVERIFY(!UserFile().contains("SOFTWARE/Wendrix/Maschinen/STANDARD/ComPort/Baud"));
        QVERIFY(QFile::exists(folder + "/O1000.nc"));
        QCOMPARE(listEntries(), QStringList{"FRAES1"});
        QCOMPARE(machineList()->currentText(), QStringLiteral("FRAES1"));
        QCOMPARE(app->profile().MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("FRAES1"));
        QCOMPARE(app->session().port().comNumber(), 2);
        QCOMPARE(app->profile().StartChar, QStringLiteral("$"));
        // (No start character sent here: the reception it starts would lock the machine list.)
        QTRY_VERIFY_WITH_TIMEOUT(app->session().port().isOpen(), 2000);

        // The last machine: the item is off, and the command refuses.
        auto *menu = child<QMenu>("machineMenu");
        emit menu->aboutToShow();
        QVERIFY(!child<QAction>("removeMachineAction")->isEnabled());
        child<QAction>("removeMachineAction")->trigger(); // a disabled action does nothing
        app->removeMachine();
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Die letzte Maschine kann nicht entfernt werden."));
        QCOMPARE(readMachineList(SettingsRoot::User), QStringList{"FRAES1"});
    }

    void typedNameThatIsNoFolderNameDoesNotSwitch()
    {
        type("x/");
        QCOMPARE(app->profile().MachineName, QStringLiteral("STANDARD"));
        QCOMPARE(app->statusText(StatusPanel::Activity), QStringLiteral("Ungültiger Maschinenname"));
        QVERIFY(!QDir(env->home() + "/Werkstatt/X").exists());
    }

    void failedComPortReadLeavesThePortClosed()
    {
        UserFile().remove("SOFTWARE/Wendrix/Maschinen/FRAES1/ComPort/Baud");
        const int shown = MessageBox::shownCount();
        type("f");
        QTRY_COMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Failed to get data for 'Baud'"));
        QVERIFY(!app->session().port().isOpen());
        QCOMPARE(app->statusText(StatusPanel::Activity), QStringLiteral("Schnittstelle geschlossen"));
        QTest::qWait(1300); // the port watch stays off
        QVERIFY(!app->session().port().isOpen());

        type("s"); // the next switch recovers
        QTRY_VERIFY_WITH_TIMEOUT(app->session().port().isOpen(), 2000);
    }

    void failedOptionsReadKeepsThePort()
    {
        UserFile().remove("SOFTWARE/Wendrix/Maschinen/FRAES1/Options/CheckEndProg");
        type("f");
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Failed to get data for 'CheckEndProg'"));
        QCOMPARE(app->statusText(StatusPanel::Activity), QStringLiteral("Profil unvollständig"));
        QCOMPARE(app->profile().LogbookFile, env->home() + "/Werkstatt/STANDARD/STANDARD.txt");
        QCOMPARE(app->session().port().comNumber(), 1);
        verifyStartTrigger(*standardLine, "%");
    }

    void transferDialogPicksFoldersWithTheFolderPicker()
    {
        const QString folder = env->path("Programme");
        QDir().mkpath(folder);
        app->editTransferSettings();
        auto *dialog = app->findChild<TransferSettingsDialog *>();
        auto *source = dialog->findChild<QLineEdit *>(QStringLiteral("sourceFolderEdit"));
        source->setText(folder);
        QString offered;
        QTimer::singleShot(0, this, [&] {
            auto *picker = app->findChild<FolderChooser *>();
            QVERIFY(picker && picker->isVisible());
            offered = picker->selectedPath();
            picker->takeSelectedFolder();
        });
        dialog->findChild<QToolButton *>(QStringLiteral("sourceFolderButton"))->click();
        QCOMPARE(offered, folder);
        QCOMPARE(source->text(), folder);
        dialog->findChild<QToolButton *>(QStringLiteral("cancelButton"))->click();
    }

    void defineNewMachine()
    {
        app->profile().StartCtlChar = QStringLiteral("DC2");
        app->askForNewMachine();
        answerNameBox("Dreh", true);
        QCOMPARE(listEntries(), (QStringList{"Dreh", "FRAES1", "STANDARD"}));
        QCOMPARE(machineList()->currentText(), QStringLiteral("Dreh"));
        QCOMPARE(app->profile().MachineName, QStringLiteral("Dreh"));
        QCOMPARE(app->profile().SourcePath, env->home() + "/Werkstatt/Dreh/Quelle");
        QVERIFY(QDir(env->home() + "/Werkstatt/Dreh/Gruppe").exists());
        QCOMPARE(Stored("Dreh", "Options", "StartCtlChar").toString(), QStringLiteral("DC2"));
        QCOMPARE(Stored("Dreh", "Options", "LineSize").toInt(), 4);
        QCOMPARE(Stored("Dreh", "ComPort", "Baud").toInt(), 2400);
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("Dreh"));
        verifyStartTrigger(*standardLine, "%"); // COM1 by default
    }

    void defineExistingNameKeepsItsSettings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("same case") << "FRAES1";
        QTest::newRow("other case") << "Fraes1";
    }
    void defineExistingNameKeepsItsSettings()
    {
        QFETCH(QString, typed);
        app->askForNewMachine();
        answerNameBox(typed, true);
        QCOMPARE(listEntries(), (QStringList{"FRAES1", "STANDARD"}));
        QCOMPARE(machineList()->currentText(), QStringLiteral("FRAES1"));
        QCOMPARE(app->profile().MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(app->profile().StartChar, QStringLiteral("$"));
        QCOMPARE(app->profile().LineStart, 5);
        QCOMPARE(Stored("FRAES1", "ComPort", "Baud").toInt(), 9600);
        verifyStartTrigger(*fraesLine, "$");
    }

    void definitionThatChangesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("messages");
        QTest::newRow("cancelled") << "NEU" << false << 0;
        QTest::newRow("blanks") << "   " << true << 0;
        QTest::newRow("climbs out of the workshop") << "../../etc" << true << 1;
        QTest::newRow("two keys deep") << "A\\B" << true << 1;
    }
    void definitionThatChangesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(int, messages);
        const MachineProfile before = app->profile();
        const int shown = MessageBox::shownCount();
        app->askForNewMachine();
        answerNameBox(typed, confirm);
        QCOMPARE(MessageBox::shownCount(), shown + messages);
        QVERIFY(app->profile() == before);
        QCOMPARE(listEntries(), (QStringList{"FRAES1", "STANDARD"}));
        QCOMPARE(readMachineList(SettingsRoot::User), (QStringList{"FRAES1", "STANDARD"}));
        QVERIFY(app->session().port().isOpen());
    }

    void transferDialogTakesAdminValuesToTheUserRoot()
    {
        MachineProfile admin = app->profile();
        admin.StartChar = QStringLiteral("#");
        admin.StopDelay = 20;
        writeOptionsGroup(admin, SettingsRoot::Machine, optionsKeyPath("STANDARD"));
        app->editTransferSettings();
        auto *dialog = app->findChild<TransferSettingsDialog *>();
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QLineEdit>("startCharEdit")->text(), QStringLiteral("#"));
        QCOMPARE(child<QSpinBox>("stopDelaySpin")->value(), 10);
        child<QLineEdit>("headerCountEdit")->setText("2");
        transferButton("saveButton")->click();

        QCOMPARE(Stored("STANDARD", "Options", "StartChar").toString(), QStringLiteral("#"));
        QCOMPARE(Stored("STANDARD", "Options", "StopDelay").toInt(), 10);
        QCOMPARE(app->profile().HeaderText, QString(2, QChar(0)));
        verifyStartTrigger(*standardLine, "#");
    }

    void cancelledTransferDialogLeavesEverything()
    {
        MachineProfile admin = app->profile();
        admin.StartChar = QStringLiteral("#");
        writeOptionsGroup(admin, SettingsRoot::Machine, optionsKeyPath("STANDARD"));
        const MachineProfile before = app->profile();
        app->editTransferSettings();
        QVERIFY(app->profile() == before); // the dialog shows the machine-wide values on a copy
        QCOMPARE(child<QLineEdit>("startCharEdit")->text(), QStringLiteral("#"));
        child<QLineEdit>("headerCountEdit")->setText("2");
        transferButton("cancelButton")->click();
        QVERIFY(app->profile() == before);
        QCOMPARE(Stored("STANDARD", "Options", "StartChar").toString(), QStringLiteral("%"));
        QCOMPARE(Stored("STANDARD", "Options", "Header").toInt(), 0);
        verifyStartTrigger(*standardLine, "%");
    }

    void transferDialogWithClosedPortReportsTheTrigger()
    {
        app->session().port().setOpen(false);
        const int shown = MessageBox::shownCount();
        app->editTransferSettings();
        child<QLineEdit>("startCharEdit")->setText("$");
        transferButton("saveButton")->click();
        QTRY_COMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(Stored("STANDARD", "Options", "StartChar").toString(), QStringLiteral("$"));
        QCOMPARE(app->profile().StartChar, QStringLiteral("$"));
    }

    void renumberingDialogWritesTheFiveValues()
    {
        app->profile().LineSize = 8;          // as from an older entry
        app->profile().StartChar = "changed"; // in memory only: must not be written
        app->editRenumberSettings();
        auto *dialog = app->findChild<RenumberSettingsDialog *>();
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QSpinBox>("widthSpin")->value(), 6);
        child<QSpinBox>("startNumberSpin")->setValue(1);
        dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click(); // not the window's own
        QCOMPARE(app->profile().LineSize, 6);
        QCOMPARE(Stored("STANDARD", "Options", "LineSize").toInt(), 6);
        QCOMPARE(Stored("STANDARD", "Options", "LineStart").toInt(), 1);
        QCOMPARE(Stored("STANDARD", "Options", "StartChar").toString(), QStringLiteral("%"));
    }

    void cancelledRenumberingDialogWritesNothing()
    {
        const MachineProfile before = app->profile();
        app->editRenumberSettings();
        child<QSpinBox>("startNumberSpin")->setValue(1);
        app->findChild<RenumberSettingsDialog *>()
            ->findChild<QToolButton *>(QStringLiteral("cancelButton"))
            ->click();
        QVERIFY(app->profile() == before);
        QCOMPARE(Stored("STANDARD", "Options", "LineStart").toInt(), 10);
    }
};

QTEST_MAIN(TestMainWindowMachine)
#include "tst_MainWindowMachine.moc"
