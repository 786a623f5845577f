/*
 * Tests the machine overview window that the main window's "&Maschinen" action opens. Each test
 * stores three machines in the user settings, maps a pseudo-terminal to each COM port and starts a
 * fresh main window showing STANDARD; cleanup takes it all down again. Tests find the overview as
 * a child of the main window, read its model's text and tool tips by machine name, and drive its
 * table with the mouse and keyboard. A machine double-clicked there should become the main
 * window's shown machine, with the same refusals as the machine list.
 */
#include "app/MachineOverviewWindow.h"
#include "app/MainWindow.h"
#include "library/Logbook.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/MachineFleet.h"
#include "transfer/TransferSession.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Writes a machine's options and port groups under its own key paths in the user settings, where
// the main window reads its machines when it starts.
void StoreMachine(const QString &name, int comPort, const QString &startChar, bool alwaysOn = false)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.ComPort = comPort;
    p.StartChar = startChar;
    p.AlwaysOn = alwaysOn;
    p.BreakDelay = 1;
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
}

} // namespace

// "Maschine" / "Maschinen" on the real main window, with pseudo-terminals as the machines'
// ports (COM1 for STANDARD, COM2 for FRAES1, COM3 for DREH1, which is always on): every
// machine listed, and a machine chosen there shown in the window as if chosen in the machine
// list.
class TestMainWindowOverview : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    // Each terminal stands behind one COM number, mapped in init before the window opens its
    // ports.
    std::unique_ptr<PseudoTerminal> standardLine, fraesLine, drehLine;
    std::unique_ptr<MainWindow> app;

    // findChild gives null while no overview window exists, so the other helpers assume
    // openOverview has run.
    MachineOverviewWindow *overview() { return app->findChild<MachineOverviewWindow *>(); }
    QTableView *table() { return overview()->findChild<QTableView *>(QStringLiteral("machineTable")); }
    // The row is looked up by machine name through rowOf, so a check does not depend on where the
    // model sorts the machine.
    QString cell(const QString &machine, int column)
    {
        const MachineOverviewModel *model = overview()->model();
        return model->index(model->rowOf(machine), column).data().toString();
    }
    QString toolTip(const QString &machine, int column)
    {
        const MachineOverviewModel *model = overview()->model();
        return model->index(model->rowOf(machine), column).data(Qt::ToolTipRole).toString();
    }
    // The action must exist, sit in "machineMenu" and carry the German text before it is
    // triggered; the overview must then exist and be visible.
    void openOverview()
    {
        auto *action = app->findChild<QAction *>(QStringLiteral("machineOverviewAction"));
        QVERIFY(action);
        QVERIFY(app->findChild<QMenu *>(QStringLiteral("machineMenu"))->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("&Maschinen"));
        action->trigger();
        QVERIFY(overview() && overview()->isVisible());
    }
    // The single click comes first so the double click lands on a row the view already has under
    // the mouse; the index check stops a misspelt machine name from clicking at an empty point.
    void doubleClick(const QString &machine)
    {
        const QModelIndex index = overview()->model()->index(overview()->model()->rowOf(machine), 0);
        QVERIFY(index.isValid());
        const QPoint at = table()->visualRect(index).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    // Settings and the startup machine are written before the window is made, because the window
    // reads them when it starts. The wait holds up to 2000 ms until COM1, the shown STANDARD's
    // port, is open.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        StoreMachine("STANDARD", 1, "%");
        StoreMachine("FRAES1", 2, "$");
        StoreMachine("DREH1", 3, "%", true);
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
    // The window goes first so its ports close before the terminals behind them disappear.
    void cleanup()
    {
        app.reset();
        standardLine.reset();
        fraesLine.reset();
        drehLine.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    // STANDARD is shown, so its line is "offen"; FRAES1 is neither shown nor always on, so its
    // line is "geschlossen" and it has no last transfer yet.
    void listsEveryMachineWithItsLine()
    {
        openOverview();
        using M = MachineOverviewModel;
        QCOMPARE(overview()->model()->rowCount(), 3);
        QCOMPARE(overview()->model()->machine(1), QStringLiteral("FRAES1"));
        QCOMPARE(cell("STANDARD", M::PortColumn), QStringLiteral("COM1"));
        QCOMPARE(cell("STANDARD", M::DeviceColumn), standardLine->slaveName());
        QCOMPARE(cell("STANDARD", M::LineColumn), QStringLiteral("offen"));
        QCOMPARE(cell("FRAES1", M::PortColumn), QStringLiteral("COM2"));
        QCOMPARE(cell("FRAES1", M::DeviceColumn), fraesLine->slaveName());
        QCOMPARE(cell("FRAES1", M::LineColumn), QStringLiteral("geschlossen"));
        QCOMPARE(cell("FRAES1", M::LastTransferColumn), QStringLiteral("–"));
        // The always-on machine's line is its own session's.
        QTRY_VERIFY_WITH_TIMEOUT(app->fleet().session("DREH1")->port().isOpen(), 2000);
        // DREH1's port opens on its own, so the model is refreshed after the wait to read the
        // state it has now.
        overview()->refresh();
        QCOMPARE(cell("DREH1", M::PortColumn), QStringLiteral("COM3"));
        QCOMPARE(cell("DREH1", M::DeviceColumn), drehLine->slaveName());
        QCOMPARE(cell("DREH1", M::LineColumn), QStringLiteral("offen"));
        QVERIFY(toolTip("DREH1", M::MachineColumn).startsWith(QStringLiteral("Immer bereit")));
        QVERIFY(toolTip("STANDARD", M::MachineColumn).isEmpty());

        // A transfer written into FRAES1's logbook (by a service serving it, say) shows.
        appendToLogbook(env->home() + "/Werkstatt/FRAES1/FRAES1.txt",
                        logbookLine(LogText::receptionEnd("O2000", "WELLE"),
                                    QDateTime(QDate(2026, 12, 16), QTime(15, 10, 0))));
        // Nothing refreshes the overview here, so the retry waits up to 3000 ms for it to reread
        // the logbook by itself; the cell joins time, direction and program name with "·".
        QTRY_COMPARE_WITH_TIMEOUT(cell("FRAES1", M::LastTransferColumn),
                                  QStringLiteral("16.12.2026 15:10:00 · empfangen · WELLE"), 3000);
    }

    // The overview reads the other machines' settings every second: a value that cannot be
    // read shows at the machine's line, and never as a message box.
    void unreadableSettingsOfAnotherMachineShowInItsRow()
    {
        // Deleting FRAES1's stored baud value makes its port group unreadable on the next read.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Wendrix", "Wendrix")
            .remove("SOFTWARE/Wendrix/Maschinen/FRAES1/ComPort/Baud");
        // The count taken before opening proves at the end that no message box was shown.
        const int shown = MessageBox::shownCount();
        openOverview();
        overview()->refresh();
        QCOMPARE(toolTip("FRAES1", MachineOverviewModel::LineColumn),
                 QStringLiteral("Failed to get data for 'Baud'"));
        QCOMPARE(cell("FRAES1", MachineOverviewModel::PortColumn), QStringLiteral("COM2"));
        QCOMPARE(MessageBox::shownCount(), shown);
    }

    // Esc closes the overview, wherever its focus is; the main window's Esc (stop a send)
    // does not take it.
    void escapeClosesTheOverview()
    {
        openOverview();
        // The key click only reaches the table once the overview's window is active.
        QVERIFY(QTest::qWaitForWindowActive(overview()));
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key_Escape);
        QTRY_VERIFY(!overview()->isVisible());
        QVERIFY(app->isVisible());
    }

    void doubleClickShowsTheMachine()
    {
        openOverview();
        // The row is selected first so the later check can show the switch keeps the selection on
        // FRAES1.
        table()->selectRow(overview()->model()->rowOf("FRAES1"));
        doubleClick("FRAES1");
        QCOMPARE(app->profile().MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(app->findChild<QComboBox *>(QStringLiteral("machineCombo"))->currentText(),
                 QStringLiteral("FRAES1"));
        QCOMPARE(app->session().port().comNumber(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(app->session().port().isOpen(), 2000);

        // After the switch, STANDARD has lost its port, while DREH1, always on, keeps its own.
        overview()->refresh();
        QCOMPARE(cell("FRAES1", MachineOverviewModel::LineColumn), QStringLiteral("offen"));
        QCOMPARE(cell("STANDARD", MachineOverviewModel::LineColumn), QStringLiteral("geschlossen"));
        QCOMPARE(cell("DREH1", MachineOverviewModel::LineColumn), QStringLiteral("offen"));
        QCOMPARE(table()->selectionModel()->selectedRows(),
                 QModelIndexList{overview()->model()->index(overview()->model()->rowOf("FRAES1"), 0)});

        // The machine shown already stays as it is, its port open.
        doubleClick("FRAES1");
        QCOMPARE(app->profile().MachineName, QStringLiteral("FRAES1"));
        QVERIFY(app->session().port().isOpen());
    }

    // The machine list's refusals hold: a reception keeps the window at its machine.
    void receptionKeepsTheMachine()
    {
        openOverview();
        // "%" is STANDARD's start character, so this opens a reception on the shown machine, and
        // the switch to FRAES1 must be refused.
        standardLine->write("%");
        QTRY_VERIFY_WITH_TIMEOUT(app->session().isTransferring(), 2000);
        doubleClick("FRAES1");
        QCOMPARE(app->profile().MachineName, QStringLiteral("STANDARD"));
        QCOMPARE(app->findChild<QComboBox *>(QStringLiteral("machineCombo"))->currentText(),
                 QStringLiteral("STANDARD"));
        QCOMPARE(app->statusText(StatusPanel::Detail),
                 QStringLiteral("Empfang läuft: Maschinenwechsel erst danach möglich"));
        QCOMPARE(app->session().port().comNumber(), 1);
        QVERIFY(app->session().port().isOpen());
    }
};

QTEST_MAIN(TestMainWindowOverview)
#include "tst_MainWindowOverview.moc"
