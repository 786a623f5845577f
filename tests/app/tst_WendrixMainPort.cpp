/*
 * Runs the main window against pseudo-terminals mapped to COM1 and waits in real time for its port
 * watch. Tests check that the port opens within 1.5 s. A port that appears later, or returns after
 * the cable is pulled, must be reopened, and a port held by another TComPort must be reported in a
 * single box. The status indicator must follow each state. In the interface dialog, OK reopens the
 * port with the new baud rate, while Cancel leaves it open. verifyTriggers is the shared check
 * after each open.
 */
#include "app/PortIndicator.h"
#include "app/WendrixMain.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/TransferSession.h"
#include "transfer/gui/SerialSettingsDialog.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <termios.h>

// The port watch of the main window over pseudo-terminals, in real time: PortChecker ticks
// every second.
class TestWendrixMainPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void portOpensWithinASecondWithTheSixTriggers();
    void portThatAppearsLaterIsOpened();
    void pulledAdapterIsReopenedWhenItReturns();
    void heldPortIsReportedOnce();
    void indicatorFollowsTheLine();
    void interfaceDialogOkReopensWithTheNewSettings();
    void interfaceDialogCancelLeavesThePortAlone();

private:
    static void verifyTriggers(TMainApp &app);
    // Answers the interface dialog once it is shown: picks the baud rate, then OK or Cancel.
    static void answerInterfaceDialog(const QString &baud, const char *button);

    // Created in init and reset in cleanup, so each test has its own settings and folders.
    std::unique_ptr<TestEnvironment> m_env;
};

void TestWendrixMainPort::init()
{
    m_env = std::make_unique<TestEnvironment>();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

void TestWendrixMainPort::cleanup()
{
    MessageBox::setAutoAnswer(std::nullopt);
    m_env.reset();
}

// A fully opened port has six triggers, each non-zero and no two with the same handle. Building a
// set from the handles catches duplicates.
void TestWendrixMainPort::verifyTriggers(TMainApp &app)
{
    const QList<TComPort::TriggerHandle> handles = app.session().triggers();
    for (TComPort::TriggerHandle handle : handles)
        QVERIFY(handle != 0);
    QCOMPARE(QSet<TComPort::TriggerHandle>(handles.begin(), handles.end()).size(), 6);
}

void TestWendrixMainPort::portOpensWithinASecondWithTheSixTriggers()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    TMainApp app;
    // Right after construction the port is not open yet; the open happens on a later tick.
    QVERIFY(!app.session().port().Open());
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    QVERIFY(app.session().port().AutoOpen());
    verifyTriggers(app);

    // The start character of the profile ("%") is the start trigger.
    QSignalSpy data(&app.session().port(), &TComPort::OnTriggerData);
    machine.write("%");
    QTRY_COMPARE(data.count(), 1);
    // The first argument of OnTriggerData is the handle of the trigger that fired.
    QCOMPARE(data.at(0).at(0).value<TComPort::TriggerHandle>(), app.session().startCharTrigger());
}

void TestWendrixMainPort::portThatAppearsLaterIsOpened()
{
    // COM1 is mapped to a path under the test environment that does not exist yet.
    PseudoTerminal::mapComPort(1, m_env->path(QStringLiteral("ttyLATER")));
    TMainApp app;
    // 1.3 s covers at least one tick while the device is missing.
    QTest::qWait(1300);
    QVERIFY(!app.session().port().Open());
    QCOMPARE(MessageBox::shownCount(), 0); // a missing port is not reported

    PseudoTerminal machine;
    machine.mapToComPort(1);
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    verifyTriggers(app);
}

void TestWendrixMainPort::pulledAdapterIsReopenedWhenItReturns()
{
    auto machine = std::make_unique<PseudoTerminal>();
    machine->mapToComPort(1);
    TMainApp app;
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);

    machine.reset(); // the cable is pulled
    // Once the device is gone, the port closes, auto-open is off and the trigger handles are
    // cleared to 0.
    QTRY_VERIFY(!app.session().port().Open());
    QVERIFY(!app.session().port().AutoOpen());
    QCOMPARE(app.session().triggers().at(0), TComPort::TriggerHandle(0));
    QCOMPARE(app.session().transmitTrigger(), TComPort::TriggerHandle(0));

    PseudoTerminal back;
    back.mapToComPort(1);
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    verifyTriggers(app);
    QSignalSpy avail(&app.session().port(), &TComPort::OnTriggerAvail);
    // Data arriving after the reopen must reach OnTriggerAvail, which shows that the new triggers
    // are live.
    back.write("N10");
    QTRY_VERIFY(!avail.isEmpty());
}

void TestWendrixMainPort::heldPortIsReportedOnce()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    // A second TComPort, opened first on COM1, plays another program holding the port.
    TComPort otherProgram;
    otherProgram.SetComNumber(1);
    otherProgram.SetOpen(true);

    const int shownBefore = MessageBox::shownCount();
    TMainApp app;
    // Three failed tries must still give a single box, and it names COM1.
    QTest::qWait(3300); // three tries
    QVERIFY(!app.session().port().Open());
    QCOMPARE(MessageBox::shownCount() - shownBefore, 1);
    QVERIFY(MessageBox::lastText().contains(QStringLiteral("COM1")));

    // Once the port is released, a following tick opens it.
    otherProgram.SetOpen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    verifyTriggers(app);
}

// The indicator in the status bar: a missing device, the port open, the cable pulled, the
// adapter back; its tooltip names the device and says what to do.
void TestWendrixMainPort::indicatorFollowsTheLine()
{
    const QString missing = m_env->path(QStringLiteral("ttyNOTYET"));
    PseudoTerminal::mapComPort(1, missing);
    const int shownBefore = MessageBox::shownCount();
    TMainApp app;
    auto *indicator = app.findChild<PortIndicator *>(QStringLiteral("PortIndicator"));
    QVERIFY(indicator);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->state(), LineState::Disconnected, 1500);
    QVERIFY(indicator->text().contains(QStringLiteral("COM1 %1: getrennt").arg(missing)));
    QVERIFY2(indicator->toolTip().contains(
                 QStringLiteral("Gerät %1 nicht vorhanden – Adapter eingesteckt?").arg(missing)),
             qPrintable(indicator->toolTip()));
    QCOMPARE(MessageBox::shownCount(), shownBefore); // a missing adapter is shown, not reported in a box

    auto machine = std::make_unique<PseudoTerminal>();
    machine->mapToComPort(1);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->state(), LineState::Open, 1500);
    QVERIFY(indicator->text().contains(QStringLiteral("COM1 %1: offen").arg(machine->slaveName())));

    machine.reset(); // the cable is pulled
    QTRY_COMPARE(indicator->state(), LineState::Disconnected);
    QVERIFY(indicator->text().endsWith(QStringLiteral("getrennt")));
    QVERIFY(indicator->toolTip().startsWith(QStringLiteral("Schnittstelle COM1: ")));

    PseudoTerminal back;
    back.mapToComPort(1);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->state(), LineState::Open, 1500);
    QVERIFY(indicator->text().contains(back.slaveName()));

    TComPort otherProgram; // held by another program once the window lets it go
    // The port is reloaded so the window lets it go. otherProgram can then take COM1 before the
    // window's next try, and the indicator turns Busy.
    app.session().reloadPortSettings();
    otherProgram.SetComNumber(1);
    otherProgram.SetOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->state(), LineState::Busy, 1500);
    QVERIFY(indicator->text().endsWith(QStringLiteral("belegt")));
}

void TestWendrixMainPort::answerInterfaceDialog(const QString &baud, const char *button)
{
    // Queued with a zero timeout so it runs inside the modal dialog's event loop once
    // DlgComSetupClick opens the dialog. Called directly, it would find no dialog.
    QTimer::singleShot(0, [baud, button] {
        auto *dialog = qobject_cast<SerialSettingsDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Selects the radio button whose text equals the baud rate, for example 9600.
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            if (radio->text() == baud)
                radio->setChecked(true);
        // The button is found by its object name, saveButton or cancelButton.
        dialog->findChild<QToolButton *>(QLatin1String(button))->click();
    });
}

void TestWendrixMainPort::interfaceDialogOkReopensWithTheNewSettings()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    TMainApp app;
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    const TComPort::TriggerHandle oldStart = app.session().startCharTrigger();
    QSignalSpy closed(&app.session().port(), &TComPort::OnPortClose);
    QSignalSpy opened(&app.session().port(), &TComPort::OnPortOpen);

    answerInterfaceDialog(QStringLiteral("9600"), "saveButton");
    // Returns only after the dialog closes. By then OK has closed the port once and cleared the
    // start trigger.
    app.DlgComSetupClick();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!app.session().port().Open());
    QCOMPARE(app.session().startCharTrigger(), TComPort::TriggerHandle(0));
    // The profile takes the new baud rate at once, while the reopen waits for a later tick.
    QCOMPARE(app.Profile.Baud, 9600);

    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    QCOMPARE(opened.count(), 1);
    verifyTriggers(app);
    // The reopened port gets a start trigger handle different from the one before.
    QVERIFY(app.session().startCharTrigger() != oldStart);
    termios tio{};
    // The terminal settings read from the master side show the output speed actually set, B9600.
    QCOMPARE(::tcgetattr(machine.masterFd(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));

    // Stored for the machine: a new window starts with it.
    MachineProfile stored;
    ReadComPortGroup(stored, SettingsRoot::User, ComPortKeyPath(app.Profile.MachineName));
    QCOMPARE(stored.Baud, 9600);
}

void TestWendrixMainPort::interfaceDialogCancelLeavesThePortAlone()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    TMainApp app;
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().Open(), 1500);
    QSignalSpy closed(&app.session().port(), &TComPort::OnPortClose);

    answerInterfaceDialog(QStringLiteral("9600"), "cancelButton");
    app.DlgComSetupClick();
    QVERIFY(app.session().port().Open());
    QCOMPARE(closed.count(), 0);
    // 2400 is the baud rate the machine had before; Cancel changes neither the profile nor the
    // stored value.
    QCOMPARE(app.Profile.Baud, 2400);
    verifyTriggers(app);
    MachineProfile stored;
    ReadComPortGroup(stored, SettingsRoot::User, ComPortKeyPath(app.Profile.MachineName));
    QCOMPARE(stored.Baud, 2400);
}

QTEST_MAIN(TestWendrixMainPort)
#include "tst_WendrixMainPort.moc"
