#include "app/MainWindow.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/MachineFleet.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/LineMonitorWindow.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestMachines.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

// "Maschine" / "Leitungsmonitor" on the real main window: one monitor per machine on the port
// of the session that serves it (STANDARD on COM1, FRAES1 on COM2, DREH1 always on, COM3).
class TestMainWindowLineMonitor : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> standardLine, fraesLine, drehLine;
    std::unique_ptr<MainWindow> app;

    QList<LineMonitorWindow *> monitors() { return app->findChildren<LineMonitorWindow *>(); }

    LineMonitorWindow *openMonitor()
    {
        auto *action = app->findChild<QAction *>(QStringLiteral("lineMonitorAction"));
        if (!action || !app->findChild<QMenu *>(QStringLiteral("machineMenu"))->actions().contains(action))
            return nullptr;
        action->trigger();
        for (LineMonitorWindow *window : monitors())
            if (window->machine() == app->profile().MachineName)
                return window;
        return nullptr;
    }

    void showMachine(const QString &name)
    {
        auto *combo = app->findChild<QComboBox *>(QStringLiteral("machineCombo"));
        combo->setCurrentText(name);
        app->switchMachine();
        QCOMPARE(app->profile().MachineName, name);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        StoreTestMachine("STANDARD", 1, false);
        StoreTestMachine("FRAES1", 2, false);
        StoreTestMachine("DREH1", 3, true);
        MachineProfile startup;
        startup.MachineName = "STANDARD";
        writeStartupMachine(startup, SettingsRoot::User);
        standardLine = std::make_unique<PseudoTerminal>();
        standardLine->mapToComPort(1);
        fraesLine = std::make_unique<PseudoTerminal>();
        fraesLine->mapToComPort(2);
        drehLine = std::make_unique<PseudoTerminal>();
        drehLine->mapToComPort(3);
        app = std::make_unique<MainWindow>();
        app->show();
        QTRY_VERIFY_WITH_TIMEOUT(app->session().port().isOpen(), 2000);
    }
    void cleanup()
    {
        app.reset();
        standardLine.reset();
        fraesLine.reset();
        drehLine.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    // Characters of no reception: once the line is quiet, what the reception makes of them
    // stands in the monitor too, in the session's virtual time.
    void receptionFindingsShowInTheMonitor()
    {
        app.reset();
        VirtualTickClock clock(5000);
        app = std::make_unique<MainWindow>(nullptr, clock);
        app->show();
        QDeadlineTimer opening(5000);
        while (!app->session().port().isOpen() && !opening.hasExpired()) {
            clock.advance(1);
            QTest::qWait(10);
        }
        QVERIFY(app->session().port().isOpen());
        LineMonitorWindow *window = openMonitor();
        QVERIFY(window);
        const QByteArray noise("\xF3\x12\x9A\x55\x01\xFE\x33\x80\x7A\xC1\x0F\x44\xEE\x21\x99\x08\x77");
        standardLine->write(noise);
        QTRY_COMPARE(window->monitor().bytesIn(), qint64(noise.size()));
        for (int i = 0; i <= Reception::QuietTicks; ++i) {
            clock.advance(1);
            QCoreApplication::processEvents();
        }
        auto *hints = window->findChild<QLabel *>(QStringLiteral("hintLabel"));
        QTRY_VERIFY2(hints->text().contains(QStringLiteral("17 Zeichen ohne Startzeichen empfangen")),
                     qPrintable(hints->text()));
        QVERIFY(hints->isVisibleTo(window));
        app.reset(); // before the clock goes
    }

    void opensOneMonitorPerMachineOnItsPort()
    {
        LineMonitorWindow *window = openMonitor();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Leitungsmonitor – STANDARD"));
        QCOMPARE(window->port(), &app->session().port());
        QCOMPARE(openMonitor(), window); // asked again: the same window
        QCOMPARE(monitors().size(), 1);

        standardLine->write("%\r\nN10\r\n");
        QTRY_COMPARE(window->monitor().rawBytes(LineMonitor::Direction::In), QByteArray("%\r\nN10\r\n"));
    }

    void alwaysOnMachineKeepsItsMonitorWhileAnotherIsShown()
    {
        QPointer<LineMonitorWindow> standard = openMonitor();
        showMachine("DREH1");
        // STANDARD's port is now the shown session's no longer: its monitor closes.
        QTRY_VERIFY(standard.isNull());
        QPointer<LineMonitorWindow> dreh = openMonitor();
        QVERIFY(dreh);
        QCOMPARE(dreh->port(), &app->fleet().session("DREH1")->port());
        showMachine("FRAES1");
        QVERIFY(!dreh.isNull());
        drehLine->write("O1\r\n");
        QTRY_COMPARE(dreh->monitor().bytesIn(), 4);
        QPointer<LineMonitorWindow> fraes = openMonitor();
        QVERIFY(fraes && fraes != dreh);
        QCOMPARE(fraes->monitor().bytesIn(), 0);
    }
};

QTEST_MAIN(TestMainWindowLineMonitor)
#include "tst_MainWindowLineMonitor.moc"
