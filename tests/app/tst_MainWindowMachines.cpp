#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMachines.h"
#include "app/MainWindow.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/MachineFleet.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/SerialSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A program of `lines` blocks, as a machine gets it back: numbered, with its ends.
QByteArray Program(const QByteArray &name, int lines)
{
    QByteArray text = "%\r\nO1000 (" + name + ")\r\n";
    for (int i = 1; i <= lines; ++i)
        text += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + " Y-12.5 F800\r\n";
    return text + "M30\r\n%\r\n";
}

} // namespace

// Three machines on the real main window, each with a pseudo-terminal as its port: DREH1 (COM1)
// and FRAES2 (COM2) always on, SAEGE (COM3) served only while the window shows it. The serial
// ticks run on a virtual clock; the delays are one second (18 ticks).
class TestMainWindowMachines : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> drehLine, fraesLine, saegeLine;
    std::unique_ptr<VirtualTickClock> clock;
    std::unique_ptr<MainWindow> window;
    MachineProfile dreh, fraes, saege;

    MachineFleet &fleet() { return window->fleet(); }
    TransferSession &sessionOf(const QString &machine) { return *fleet().session(machine); }

    void showMachine(const QString &name)
    {
        QComboBox *list = window->findChild<QComboBox *>(QStringLiteral("machineCombo"));
        QLineEdit *edit = list->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QCOMPARE(window->profile().MachineName, name);
    }

    // Lets the ports deliver, then runs the clock on tick by tick until `done` holds.
    bool AdvanceUntil(const std::function<bool()> &done, int maxTicks = 2000)
    {
        QTest::qWait(20);
        for (int tick = 0; tick < maxTicks; ++tick) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            clock->advance(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        drehLine = std::make_unique<PseudoTerminal>();
        fraesLine = std::make_unique<PseudoTerminal>();
        saegeLine = std::make_unique<PseudoTerminal>();
        drehLine->mapToComPort(1);
        fraesLine->mapToComPort(2);
        saegeLine->mapToComPort(3);
        dreh = StoreTestMachine("DREH1", 1, true);
        fraes = StoreTestMachine("FRAES2", 2, true);
        saege = StoreTestMachine("SAEGE", 3, false);
        writeStartupMachine(dreh, SettingsRoot::User);
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        clock = std::make_unique<VirtualTickClock>(1000);
        window = std::make_unique<MainWindow>(nullptr, *clock);
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(sessionOf("DREH1").port().isOpen() && sessionOf("FRAES2").port().isOpen(),
                                 5000);
        QCOMPARE(window->profile().MachineName, QStringLiteral("Standard")); // made at the first start
        showMachine("DREH1");
    }

    void cleanup()
    {
        window.reset();
        clock.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        drehLine.reset();
        fraesLine.reset();
        saegeLine.reset();
        env.reset();
    }

    // The operator at FRAES2 asks for a program while the window shows DREH1, which is busy
    // sending a long one: FRAES2 gets its program byte for byte, DREH1 goes on.
    void requestAnsweredWhileTheShownMachineSends()
    {
        QCOMPARE(&window->session(), &sessionOf("DREH1"));
        const QByteArray longProgram = Program("LANG", 20000);
        WriteFile(dreh.SourcePath + "/LANG.NC", longProgram);
        window->session().send(dreh.SourcePath + "/LANG.NC");
        QByteArray drehGot;
        QVERIFY(AdvanceUntil([&] {
            drehGot += drehLine->readAvailable();
            return drehGot.size() > 1000;
        }));
        QVERIFY(window->session().isSending());

        WriteFile(fraes.GroupPath + "/4711.NC2", "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        fraesLine->write("%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%");
        const QByteArray expected = "%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%";
        QByteArray fraesGot;
        QVERIFY(AdvanceUntil([&] {
            fraesGot += fraesLine->readAvailable();
            return fraesGot.size() >= expected.size();
        }));
        QCOMPARE(fraesGot, expected);
        QVERIFY(sessionOf("DREH1").isSending());
        QCOMPARE(window->profile().MachineName, QStringLiteral("DREH1"));

        QVERIFY(AdvanceUntil(
            [&] {
                drehGot += drehLine->readAvailable();
                return !sessionOf("DREH1").isSending();
            },
            200000));
        drehGot += drehLine->readFor(100);
        QVERIFY(drehGot.contains("N200000 G1 X20000 Y-12.5 F800\r\nM30\r\n%"));
        QVERIFY(LogbookTexts(fraes.LogbookFile).contains(" [T] " + fraes.GroupPath + "/4711.NC2"));
        QVERIFY(!LogbookTexts(dreh.LogbookFile).contains(" [T] " + fraes.GroupPath + "/4711.NC2"));
    }

    // Both machines punch out a program at the same time: each lands in its own machine's
    // folder, each logbook names its own.
    void receptionsAtOnceGoToTheirOwnMachines()
    {
        const QByteArray drehProgram = Program("DREHTEIL", 300);
        const QByteArray fraesProgram = Program("FRAESTEIL", 300);
        for (int at = 0; at < drehProgram.size(); at += 512) {
            drehLine->write(drehProgram.mid(at, 512));
            fraesLine->write(fraesProgram.mid(at, 512));
        }
        QVERIFY(AdvanceUntil([&] {
            return !sessionOf("DREH1").reception().Receiving && !sessionOf("FRAES2").reception().Receiving &&
                   QFile::exists(dreh.SourcePath + "/DREHTEIL") &&
                   QFile::exists(fraes.SourcePath + "/FRAESTEIL");
        }));
        // Stored after a line with the time of the reception, the end character with its line end too.
        const auto body = [](const QByteArray &stored) { return stored.mid(stored.indexOf('\n') + 1); };
        QCOMPARE(body(ReadFile(dreh.SourcePath + "/DREHTEIL")), drehProgram);
        QCOMPARE(body(ReadFile(fraes.SourcePath + "/FRAESTEIL")), fraesProgram);
        QCOMPARE(QDir(dreh.SourcePath).entryList(QDir::Files), QStringList{"DREHTEIL"});
        QCOMPARE(QDir(fraes.SourcePath).entryList(QDir::Files), QStringList{"FRAESTEIL"});
        QVERIFY(LogbookTexts(dreh.LogbookFile).join('\n').contains("DREHTEIL"));
        QVERIFY(!LogbookTexts(dreh.LogbookFile).join('\n').contains("FRAESTEIL"));
        QVERIFY(LogbookTexts(fraes.LogbookFile).join('\n').contains("FRAESTEIL"));
    }

    // Switching the window between the machines keeps the always-on ports open; a machine
    // that is not always on gets its port while shown, and loses it when the window leaves.
    void switchingKeepsTheAlwaysOnPortsOpen()
    {
        showMachine("FRAES2");
        QCOMPARE(&window->session(), &sessionOf("FRAES2"));
        showMachine("SAEGE");
        QVERIFY(!fleet().serves("SAEGE"));
        clock->advance(20); // the port watch opens the port a second later
        QTRY_VERIFY(window->session().port().isOpen());
        TransferSession &own = window->session();
        QCOMPARE(own.port().comNumber(), 3);
        showMachine("DREH1");
        QVERIFY(!own.port().isOpen());
        QVERIFY(sessionOf("DREH1").port().isOpen());
        QVERIFY(sessionOf("FRAES2").port().isOpen());

        // A reception on the machine not shown goes on while the window switches back and forth.
        fraesLine->write("%\r\nO2000 (HINTERGRUND)\r\nN10 G0\r\n");
        QTRY_VERIFY(sessionOf("FRAES2").reception().Receiving);
        showMachine("FRAES2");
        QVERIFY(window->findChild<QComboBox *>(QStringLiteral("machineCombo"))->isEnabled());
        showMachine("DREH1");
        fraesLine->write("M30\r\n%\r\n");
        QVERIFY(AdvanceUntil([&] { return QFile::exists(fraes.SourcePath + "/HINTERGRUND"); }));
    }

    // Closing the window ends every machine's transfers as for the machine shown: a reception
    // running on a machine not shown is stored as cut off, every logbook gets its last line.
    void closingEndsEveryMachine()
    {
        fraesLine->write("%\r\nO2000 (OFFEN)\r\nN10 G0\r\n");
        QTRY_VERIFY(sessionOf("FRAES2").reception().Receiving);
        QVERIFY(window->close());
        QVERIFY(QFile::exists(fraes.SourcePath + "/OFFEN (unvollständig)"));
        for (const MachineProfile *machine : {&dreh, &fraes}) {
            const QStringList log = LogbookTexts(machine->LogbookFile);
            QVERIFY2(!log.isEmpty() && log.last() == " [A] Protokoll beendet", qPrintable(log.join('\n')));
        }
        QVERIFY(
            LogbookTexts(fraes.LogbookFile).join('\n').contains("Empfang abgebrochen: Programm geschlossen"));
    }

    // "Immer bereit" switched off and on again in the interface dialog: the machine moves to
    // the window's own session and back, its port taken over each time.
    void alwaysOnSwitchedInTheDialog()
    {
        const auto answerDialog = [this](bool alwaysOn) {
            QTimer::singleShot(0, this, [this, alwaysOn] {
                auto *dialog = window->findChild<SerialSettingsDialog *>();
                QVERIFY(dialog && dialog->isVisible());
                dialog->findChild<QCheckBox *>(QStringLiteral("alwaysOnCheck"))->setChecked(alwaysOn);
                dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
            });
            window->editSerialSettings();
        };
        answerDialog(false);
        QVERIFY(!fleet().serves("DREH1"));
        QVERIFY(!readAlwaysOn(SettingsRoot::User, comPortKeyPath("DREH1")));
        QCOMPARE(window->session().objectName(), QStringLiteral("session"));
        clock->advance(20); // the port watch opens the port a second later
        QTRY_VERIFY(window->session().port().isOpen());
        QCOMPARE(window->session().port().comNumber(), 1);

        answerDialog(true);
        QVERIFY(fleet().serves("DREH1"));
        QCOMPARE(&window->session(), &sessionOf("DREH1"));
        QTRY_VERIFY_WITH_TIMEOUT(sessionOf("DREH1").port().isOpen(), 3000);
        showMachine("SAEGE"); // leaving it keeps its port
        QVERIFY(sessionOf("DREH1").port().isOpen());
    }

    // A second machine naming a port that an always-on machine has is refused, at start and
    // when the window shows it.
    void secondMachineOnAServedPortIsRefused()
    {
        StoreTestMachine("BOHR", 2, true);
        const QString refusal = fleet().serve("BOHR");
        QVERIFY2(refusal.contains("COM2") && refusal.contains("FRAES2"), qPrintable(refusal));
        QVERIFY(!fleet().serves("BOHR"));

        StoreTestMachine("SAEGE", 1, false);
        showMachine("SAEGE");
        QCOMPARE(window->session().lineState(), LineState::Busy);
        QVERIFY(window->session().lineMessage().contains("DREH1"));
        clock->advance(100);
        QTest::qWait(1200); // a port watch round: it stays closed
        QVERIFY(!window->session().port().isOpen());
        QVERIFY(sessionOf("DREH1").port().isOpen());
    }
};

QTEST_MAIN(TestMainWindowMachines)
#include "tst_MainWindowMachines.moc"
