#include "app/MainWindow.h"
#include "app/PortIndicator.h"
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

// The port watch of the main window over pseudo-terminals, in real time: it looks every
// every second.
class TestMainWindowPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void portOpensAtStartWithTheSixTriggers();
    void portThatAppearsLaterIsOpened();
    void pulledAdapterIsReopenedWhenItReturns();
    void heldPortIsReportedOnce();
    void indicatorFollowsTheLine();
    void interfaceDialogOkReopensWithTheNewSettings();
    void interfaceDialogCancelLeavesThePortAlone();

private:
    static void verifyTriggers(MainWindow &app);
    // Answers the interface dialog once it is shown: picks the baud rate, then OK or Cancel.
    static void answerInterfaceDialog(const QString &baud, const char *button);

    std::unique_ptr<TestEnvironment> m_env;
};

void TestMainWindowPort::init()
{
    m_env = std::make_unique<TestEnvironment>();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

void TestMainWindowPort::cleanup()
{
    MessageBox::setAutoAnswer(std::nullopt);
    m_env.reset();
}

void TestMainWindowPort::verifyTriggers(MainWindow &app)
{
    const QList<SerialPort::TriggerHandle> handles = app.session().triggers();
    for (SerialPort::TriggerHandle handle : handles)
        QVERIFY(handle != 0);
    QCOMPARE(QSet<SerialPort::TriggerHandle>(handles.begin(), handles.end()).size(), 6);
}

void TestMainWindowPort::portOpensAtStartWithTheSixTriggers()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    MainWindow app;
    QVERIFY(app.session().port().isOpen());
    QVERIFY(app.session().port().autoOpen());
    verifyTriggers(app);

    // The start character of the profile ("%") is the start trigger.
    QSignalSpy data(&app.session().port(), &SerialPort::dataTriggerMatched);
    machine.write("%");
    QTRY_COMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(0).value<SerialPort::TriggerHandle>(), app.session().startCharTrigger());
}

void TestMainWindowPort::portThatAppearsLaterIsOpened()
{
    PseudoTerminal::mapComPort(1, m_env->path(QStringLiteral("ttyLATER")));
    MainWindow app;
    QTest::qWait(1300);
    QVERIFY(!app.session().port().isOpen());
    QCOMPARE(MessageBox::shownCount(), 0); // a missing port is not reported

    PseudoTerminal machine;
    machine.mapToComPort(1);
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);
    verifyTriggers(app);
}

void TestMainWindowPort::pulledAdapterIsReopenedWhenItReturns()
{
    auto machine = std::make_unique<PseudoTerminal>();
    machine->mapToComPort(1);
    MainWindow app;
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);

    machine.reset(); // the cable is pulled
    QTRY_VERIFY(!app.session().port().isOpen());
    QVERIFY(!app.session().port().autoOpen());
    QCOMPARE(app.session().triggers().at(0), SerialPort::TriggerHandle(0));
    QCOMPARE(app.session().transmitTrigger(), SerialPort::TriggerHandle(0));

    PseudoTerminal back;
    back.mapToComPort(1);
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);
    verifyTriggers(app);
    QSignalSpy avail(&app.session().port(), &SerialPort::charactersAvailable);
    back.write("N10");
    QTRY_VERIFY(!avail.isEmpty());
}

void TestMainWindowPort::heldPortIsReportedOnce()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    SerialPort otherProgram;
    otherProgram.setComNumber(1);
    otherProgram.setOpen(true);

    const int shownBefore = MessageBox::shownCount();
    MainWindow app;
    QTest::qWait(3300); // three tries
    QVERIFY(!app.session().port().isOpen());
    QCOMPARE(MessageBox::shownCount() - shownBefore, 1);
    QVERIFY(MessageBox::lastText().contains(QStringLiteral("COM1")));

    otherProgram.setOpen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);
    verifyTriggers(app);
}

// The indicator in the status bar: a missing device, the port open, the cable pulled, the
// adapter back; its tooltip names the device and says what to do.
void TestMainWindowPort::indicatorFollowsTheLine()
{
    const QString missing = m_env->path(QStringLiteral("ttyNOTYET"));
    PseudoTerminal::mapComPort(1, missing);
    const int shownBefore = MessageBox::shownCount();
    MainWindow app;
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

    SerialPort otherProgram; // held by another program once the window lets it go
    app.session().reloadPortSettings();
    otherProgram.setComNumber(1);
    otherProgram.setOpen(true);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->state(), LineState::Busy, 1500);
    QVERIFY(indicator->text().endsWith(QStringLiteral("belegt")));
}

void TestMainWindowPort::answerInterfaceDialog(const QString &baud, const char *button)
{
    QTimer::singleShot(0, [baud, button] {
        auto *dialog = qobject_cast<SerialSettingsDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            if (radio->text() == baud)
                radio->setChecked(true);
        dialog->findChild<QToolButton *>(QLatin1String(button))->click();
    });
}

void TestMainWindowPort::interfaceDialogOkReopensWithTheNewSettings()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    MainWindow app;
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);
    const SerialPort::TriggerHandle oldStart = app.session().startCharTrigger();
    QSignalSpy closed(&app.session().port(), &SerialPort::closed);
    QSignalSpy opened(&app.session().port(), &SerialPort::opened);

    answerInterfaceDialog(QStringLiteral("9600"), "saveButton");
    app.editSerialSettings();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!app.session().port().isOpen());
    QCOMPARE(app.session().startCharTrigger(), SerialPort::TriggerHandle(0));
    QCOMPARE(app.profile().Baud, 9600);

    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);
    QCOMPARE(opened.count(), 1);
    verifyTriggers(app);
    QVERIFY(app.session().startCharTrigger() != oldStart);
    termios tio{};
    QCOMPARE(::tcgetattr(machine.masterFd(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));

    // Stored for the machine: a new window starts with it.
    MachineProfile stored;
    readComPortGroup(stored, SettingsRoot::User, comPortKeyPath(app.profile().MachineName));
    QCOMPARE(stored.Baud, 9600);
}

void TestMainWindowPort::interfaceDialogCancelLeavesThePortAlone()
{
    PseudoTerminal machine;
    machine.mapToComPort(1);
    MainWindow app;
    QTRY_VERIFY_WITH_TIMEOUT(app.session().port().isOpen(), 1500);
    QSignalSpy closed(&app.session().port(), &SerialPort::closed);

    answerInterfaceDialog(QStringLiteral("9600"), "cancelButton");
    app.editSerialSettings();
    QVERIFY(app.session().port().isOpen());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(app.profile().Baud, 2400);
    verifyTriggers(app);
    MachineProfile stored;
    readComPortGroup(stored, SettingsRoot::User, comPortKeyPath(app.profile().MachineName));
    QCOMPARE(stored.Baud, 2400);
}

QTEST_MAIN(TestMainWindowPort)
#include "tst_MainWindowPort.moc"
