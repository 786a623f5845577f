#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMachines.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "transfer/TransferSession.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

// The program started as the service, as systemd starts it: no display, no platform plugin
// named. Two machines on pseudo-terminals, real time (the delays are one second).
class TestShopService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> drehLine, fraesLine;
    MachineProfile dreh, fraes;
    QProcess service;
    QByteArray told; // what the service printed so far

    bool WaitForTold(const QByteArray &text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                told += service.readAllStandardOutput();
                return told.contains(text);
            },
            timeoutMs);
    }

private slots:
    void initTestCase()
    {
        // The data folder (journals, the service's lock) is the program's.
        QCoreApplication::setApplicationName(QStringLiteral("Wendrix"));
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        drehLine = std::make_unique<PseudoTerminal>();
        fraesLine = std::make_unique<PseudoTerminal>();
        drehLine->mapToComPort(1);
        fraesLine->mapToComPort(2);
        dreh = StoreTestMachine("DREH1", 1, true);
        fraes = StoreTestMachine("FRAES2", 2, true);
        told.clear();
        StartServiceWithoutDisplay(service, QStringLiteral(WENDRIX_BINARY));
        QVERIFY(service.waitForStarted());
        QVERIFY2(WaitForTold("DREH1: Leitung offen") && WaitForTold("FRAES2: Leitung offen"),
                 told.constData());
    }

    void cleanup()
    {
        if (service.state() != QProcess::NotRunning) {
            service.kill();
            service.waitForFinished();
        }
        drehLine.reset();
        fraesLine.reset();
        env.reset();
    }

    // Requests and receptions are served without a window; SIGTERM in the middle of a
    // reception stores what came so far and ends the service orderly.
    void servesWithoutADisplayAndEndsOnSigterm()
    {
        WriteFile(fraes.GroupPath + "/4711.NC2", "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        fraesLine->write("%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%");
        const QByteArray expected = "%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%";
        QByteArray answer;
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer += fraesLine->readAvailable();
                return answer.size() >= expected.size();
            },
            15000));
        QCOMPARE(answer, expected);

        const QByteArray program = "%\r\nO2000 (NABE)\r\nN10 G0 X0\r\nM30\r\n%\r\n";
        drehLine->write(program);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dreh.SourcePath + "/NABE"); }, 15000));
        const QByteArray stored = ReadFile(dreh.SourcePath + "/NABE");
        QCOMPARE(stored.mid(stored.indexOf('\n') + 1), program);
        QVERIFY2(WaitForTold("DREH1: [R]   ...  NABE"), told.constData());
        QVERIFY2(told.contains("FRAES2: [T] " + fraes.GroupPath.toUtf8() + "/4711.NC2"), told.constData());

        // A reception running when the service is told to end: its lines are kept.
        drehLine->write("%\r\nO3000 (HALB)\r\nN10 G0 X0\r\nN20 G1 X5\r\n");
        QVERIFY(WaitForTold("DREH1: [R] Empfang freigeben"));
        QTest::qWait(300);
        ::kill(pid_t(service.processId()), SIGTERM);
        QVERIFY(service.waitForFinished(10000));
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
        told += service.readAllStandardOutput();
        QVERIFY2(told.contains("Dienst beendet"), told.constData());
        const QStringList kept = QDir(dreh.SourcePath).entryList({"HALB*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(ReadFile(dreh.SourcePath + "/" + kept.first()).contains("N20 G1 X5\r\n"));
        const QString logbook = Cp1252::decode(ReadFile(dreh.LogbookFile));
        QVERIFY(logbook.contains(" [R] Empfang abgebrochen: "));
        QVERIFY(logbook.trimmed().endsWith(" [A] Protokoll beendet"));
    }

    // The window beside the service: an always-on machine's port is the service's, and the
    // window says so rather than report a failure.
    void windowSideSeesThePortServedByTheService()
    {
        TransferSession session(dreh);
        QSignalSpy failures(&session, &TransferSession::portFailed);
        session.start();
        QTRY_COMPARE_WITH_TIMEOUT(session.lineState(), LineState::Service, 5000);
        QVERIFY(session.lineMessage().contains("Dienst"));
        QVERIFY(!session.port().isOpen());

        // A second service is refused.
        QProcess second;
        second.setProcessEnvironment(service.processEnvironment());
        second.start(QStringLiteral(WENDRIX_BINARY), {QStringLiteral("--dienst")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardOutput().contains("Der Dienst läuft schon"));
        // And so is a check: the service holds the lines.
        second.start(QStringLiteral(WENDRIX_BINARY),
                     {QStringLiteral("--dienst"), QStringLiteral("--pruefen")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardOutput().contains("systemctl --user stop wendrix"));

        // The service ends: the window's session takes the port over.
        ::kill(pid_t(service.processId()), SIGTERM);
        QVERIFY(service.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(session.port().isOpen(), 5000);
        QCOMPARE(session.lineState(), LineState::Open);
    }

    // "--dienst --pruefen" with the service stopped: every machine with its line, an exit code
    // for scripts, and nothing kept open or stored.
    void checkTellsWhatWouldBeServed()
    {
        ::kill(pid_t(service.processId()), SIGTERM);
        QVERIFY(service.waitForFinished(10000));
        const auto check = [this](QByteArray &out) {
            QProcess run;
            run.setProcessEnvironment(service.processEnvironment());
            run.start(QStringLiteral(WENDRIX_BINARY),
                      {QStringLiteral("--dienst"), QStringLiteral("--pruefen")});
            run.waitForFinished(15000);
            out = run.readAllStandardOutput();
            return run.exitCode();
        };
        QByteArray out;
        QCOMPARE(check(out), 0);
        QVERIFY2(out.contains("DREH1: COM1 " + drehLine->slaveName().toUtf8() + ", ") &&
                     out.contains("FRAES2: COM2 ") &&
                     out.contains("2 Maschinen würden bedient (2 mit offener Leitung), 0 abgelehnt"),
                 out.constData());
        // The adapter pulled: its device is gone (a name no other test's terminal can take).
        PseudoTerminal::mapComPort(2, env->path(QStringLiteral("gezogener-adapter")));
        QCOMPARE(check(out), 1);
        QVERIFY2(out.contains("2 Maschinen würden bedient (1 mit offener Leitung)"), out.constData());
        // The line is free again for the window.
        TransferSession session(dreh);
        session.start();
        QTRY_VERIFY_WITH_TIMEOUT(session.port().isOpen(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestShopService)
#include "tst_ShopService.moc"
