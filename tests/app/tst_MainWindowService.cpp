// The window beside the running service (the built program started as "wendrix --dienst"):
// a machine the service serves cannot send from the window, and the operator reads in full
// who holds its port and what to do.

#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMachines.h"
#include "app/MainWindow.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/TransferSession.h"

#include <QLineEdit>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Each test gets a fresh environment, a pseudo-terminal mapped to COM1 and a running service
// process from init, and cleanup takes them down again in reverse order.
class TestMainWindowService : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    // The serial line the service holds; the test reads it at the end to show that nothing went
    // out from the window.
    std::unique_ptr<PseudoTerminal> line;
    QProcess service;

private slots:
    // Set once, before any window or settings are made in the tests.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Wendrix")); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Every message box is answered Ok at once, so the window's report does not block the
        // test.
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        line = std::make_unique<PseudoTerminal>();
        line->mapToComPort(1);
        StoreTestMachine(QStringLiteral("Standard"), 5,
                         false); // no first start: DREH1 stays the start machine
        StoreTestMachine(QStringLiteral("DREH1"), 1, true);
        MachineProfile startup;
        startup.MachineName = QStringLiteral("DREH1");
        // DREH1 is written as the user's start machine, so the service opens its line, COM1, at
        // start.
        writeStartupMachine(startup, SettingsRoot::User);
        StartServiceWithoutDisplay(service, QStringLiteral(WENDRIX_BINARY));
        QVERIFY(service.waitForStarted());
        QByteArray told;
        // Output is gathered across reads because it can come in pieces; the wait gives up after
        // 10 s and shows what arrived so far.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         told += service.readAllStandardOutput();
                         return told.contains("DREH1: Leitung offen");
                     },
                     10000),
                 told.constData());
    }
    void cleanup()
    {
        // The service is stopped and reaped before the line and environment go, so it no longer
        // holds the port when they are torn down.
        service.kill();
        service.waitForFinished();
        // Later tests get real message boxes again.
        MessageBox::setAutoAnswer(std::nullopt);
        line.reset();
        env.reset();
    }

    void sendSaysWhoHoldsThePortAndWhatToDo_data()
    {
        QTest::addColumn<bool>("hotKey");
        QTest::newRow("send button") << false;
        QTest::newRow("F1") << true;
    }
    void sendSaysWhoHoldsThePortAndWhatToDo()
    {
        QFETCH(bool, hotKey);
        MainWindow window;
        window.show();
        // Sending is only tried once the window's session has seen that the service holds the
        // line.
        QTRY_COMPARE_WITH_TIMEOUT(window.session().lineState(), LineState::Service, 5000);
        WriteFile(window.profile().SourcePath + QStringLiteral("/TEIL.NC"), "%\r\nN10 G0 X0\r\nN20 M30\r\n");
        window.findChild<QLineEdit *>(QStringLiteral("programNameEdit"))->setText(QStringLiteral("TEIL.NC"));
        window.findChild<QToolButton *>(QStringLiteral("openButton"))->click();
        QVERIFY(window.findChild<TextFileEditor *>()->isOpen());

        const int shown = MessageBox::shownCount();
        if (hotKey)
            window.onHotKey(Qt::Key_F1);
        else
            window.findChild<QToolButton *>(QStringLiteral("sendButton"))->click();
        // The text names the service's own process id, taken from the process started in init.
        const QString expected = QStringLiteral("COM1 wird vom Dienst bedient (PID %1). Zum Senden aus dem "
                                                "Fenster: systemctl --user stop wendrix")
                                     .arg(service.processId());
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), expected);
        QCOMPARE(window.statusText(StatusPanel::Detail), expected);
        QVERIFY(window.findChild<TextFileEditor *>()->isOpen()); // the program stays shown
        QVERIFY(line->readAvailable().isEmpty());
    }
};

QTEST_MAIN(TestMainWindowService)
#include "tst_MainWindowService.moc"
