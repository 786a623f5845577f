#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "transfer/SerialPort.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The transfer session without a window, over a pseudo-terminal: what the operator's send
// does on the line, and what the session reports to whoever shows it.
class TestTransferSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<SessionOnTerminal> rig;
    QMap<StatusPanel, QString> status;
    QList<bool> sendEnabled, machineChoice;

    // Runs the serial ticks on until `done` holds, collecting what the machine got.
    QByteArray runUntil(const std::function<bool(const QByteArray &)> &done, int maxTicks = 2000)
    {
        QByteArray got;
        for (int tick = 0; tick < maxTicks && !done(got); ++tick) {
            rig->clock.advance(1);
            QCoreApplication::processEvents();
            got += rig->terminal.readAvailable();
        }
        return got;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        rig = std::make_unique<SessionOnTerminal>();
        QVERIFY(rig->terminal.isValid());
        status.clear();
        sendEnabled.clear();
        machineChoice.clear();
        TransferSession *session = rig->session.get();
        connect(session, &TransferSession::statusChanged, this,
                [this](StatusPanel panel, const QString &text) { status[panel] = text; });
        connect(session, &TransferSession::sendEnabledChanged, this, [this](bool on) { sendEnabled << on; });
        connect(session, &TransferSession::machineChoiceEnabledChanged, this,
                [this](bool on) { machineChoice << on; });
        QVERIFY(rig->start());
    }

    void cleanup()
    {
        rig.reset();
        env.reset();
    }

    // While a program comes in, the status bar shows the reception: no send countdown covers
    // it with the transmission's texts a second later.
    void receptionKeepsItsStatusTexts()
    {
        QVERIFY(rig->deliver("%\r\nO4711 (FLANSCH)\r\nN10 G0 X0\r\n"));
        QVERIFY(rig->session->reception().Receiving);
        QCOMPARE(status[StatusPanel::Mode], QStringLiteral("R"));
        QTest::qWait(1200); // the countdown display ticks once a second
        QCOMPARE(status[StatusPanel::Mode], QStringLiteral("R"));
        QCOMPARE(status[StatusPanel::Activity], QStringLiteral("empfange Daten"));
    }

    // The operator's send: the controls are locked while the program goes out after the
    // start delay, every line reaches the machine, and the end unlocks them again.
    void sendGoesOutAndUnlocksTheControls()
    {
        const QString path = rig->profile.SourcePath + QStringLiteral("/TEIL.NC");
        WriteFile(path, "%\r\nO0815 (TEIL)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        QVERIFY(rig->session->checkSendFile(path));
        rig->session->send(path);
        QVERIFY(rig->session->isSending());
        QCOMPARE(sendEnabled.value(0), false);
        QCOMPARE(machineChoice.value(0), false);
        QCOMPARE(status.value(StatusPanel::Activity), QStringLiteral("Verzögerung beim Start"));
        QVERIFY(rig->session->refuseWhileTransferring(QStringLiteral("Maschinenwechsel")));
        QCOMPARE(status.value(StatusPanel::Detail),
                 QStringLiteral("Übertragung läuft: Maschinenwechsel erst danach möglich"));

        const QByteArray got = runUntil([this](const QByteArray &) { return !rig->session->isSending(); });
        QVERIFY2(got.contains("\r\nN10 G0 X0 Y0\r\nN20 M30\r\n"), got.constData());
        QCOMPARE(status.value(StatusPanel::Activity), QStringLiteral("Ende der Übertragung"));
        QCOMPARE(sendEnabled.last(), true);
        QCOMPARE(machineChoice.last(), true);
    }

    // A file that is not there is reported, and nothing is locked.
    void missingFileIsReported()
    {
        QVERIFY(!rig->session->checkSendFile(rig->profile.SourcePath + QStringLiteral("/FEHLT.NC")));
        QCOMPARE(status.value(StatusPanel::Activity), QStringLiteral("Dateiname nicht gefunden"));
        QVERIFY(!rig->session->isSending());
        QVERIFY(sendEnabled.isEmpty());
    }

    // The operator's stop during the start delay: nothing reaches the machine.
    void stopDuringTheStartDelaySendsNothing()
    {
        const QString path = rig->profile.SourcePath + QStringLiteral("/TEIL.NC");
        WriteFile(path, "%\r\nN10 G0 X0\r\nM30\r\n");
        rig->session->send(path);
        QVERIFY(rig->session->stop());
        QCOMPARE(status.value(StatusPanel::Activity), QStringLiteral("Übertragung abgebrochen"));
        QCOMPARE(sendEnabled.last(), true);
        QCOMPARE(runUntil([](const QByteArray &) { return false; }, 200), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestTransferSession)
#include "tst_TransferSession.moc"
