#include "app/MessageBox.h"
#include "app/WendrixMain.h"
#include "transfer/Transmission.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <memory>

// Sending from the real main window, offscreen, to a machine on a pseudo-terminal: the
// window's port watch opens the port (in real time, within about a second), then the send
// runs in virtual ticks.
class TestWendrixMainSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PseudoTerminal> m_machine;
    std::unique_ptr<VirtualTickClock> m_clock;
    std::unique_ptr<TMainApp> m_app;
    QByteArray m_received;
    QList<int> m_progress;

    Transmission &sender() { return *m_app->findChild<Transmission *>(); }
    template <typename T> T *control(const char *name) { return m_app->findChild<T *>(QLatin1String(name)); }

    QString sourceFile(const QString &name) const
    {
        return m_app->Profile.SourcePath + QDir::separator() + name;
    }

    void writeProgram(const QString &name, const QByteArray &bytes)
    {
        QFile file(sourceFile(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Types the name and opens the program, as the operator does.
    void openProgram(const QString &name)
    {
        control<QLineEdit>("edName")->setText(name);
        control<QToolButton>("ButtonOffnen")->click();
        QCOMPARE(m_app->CurrentFile(), sourceFile(name));
    }

    // Moves the tick clock on tick by tick; the machine reads what arrives.
    void runTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            m_clock->Advance(1);
            for (int round = 0; round < 4; ++round) {
                QCoreApplication::processEvents();
                m_received += m_machine->readAvailable();
            }
        }
    }

    QStringList logbook() const
    {
        QFile file(m_app->Profile.LogbookFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.append(QString::fromLatin1(line.mid(17)).chopped(1));
        return lines;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        m_machine = std::make_unique<PseudoTerminal>();
        QVERIFY(m_machine->isValid());
        m_machine->mapToComPort(1);
        m_clock = std::make_unique<VirtualTickClock>(5000);
        m_app = std::make_unique<TMainApp>(nullptr, *m_clock);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->ComPort.Open(), 3000);
        QVERIFY(m_app->TransmitTrigger != 0);
        m_received.clear();
        m_progress.clear();
        connect(&sender(), &Transmission::SetProgress, this,
                [this](int position) { m_progress.append(position); });
    }
    void cleanup()
    {
        m_app.reset();
        m_clock.reset();
        m_machine.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        m_env.reset();
    }

    // The worked example, sent with the send button: countdown, the bytes, the progress, the
    // end with the controls usable again.
    void workedExampleFromTheSendButton()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        auto *sendButton = control<QToolButton>("sbSendFile");
        auto *machineList = control<QComboBox>("cbMaschine");
        sendButton->click();

        QVERIFY(m_app->CurrentFile().isEmpty()); // saved and closed
        QVERIFY(!sendButton->isEnabled());
        QVERIFY(!machineList->isEnabled());
        QCOMPARE(m_app->StatusPanel(0), QStringLiteral("T"));
        QCOMPARE(m_app->StatusPanel(1), QStringLiteral("Verzögerung beim Start"));
        QCOMPARE(m_app->StatusPanel(2), sourceFile(QStringLiteral("TEIL.NC")));

        QStringList countdown; // what the status timer shows once a second
        for (int second = 0; second < 5; ++second) {
            runTicks(18);
            m_app->TimerTimer();
            countdown.append(m_app->StatusPanel(0));
        }
        QCOMPARE(countdown, (QStringList{"4", "3", "2", "1", "0"}));

        runTicks(20);
        QCOMPARE(m_received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
        QCOMPARE(m_progress, (QList<int>{0, 33, 67, 100, 0}));
        QCOMPARE(control<QProgressBar>("ProgressBar")->value(), 0);
        QVERIFY(sendButton->isEnabled());
        QVERIFY(machineList->isEnabled());
        QCOMPARE(m_app->StatusPanel(1), QStringLiteral("Ende der Übertragung"));
        QCOMPARE(logbook(), (QStringList{" [T] " + sourceFile(QStringLiteral("TEIL.NC")),
                                         " [?] Verzögerung beim Start", " [T] Ende der Übertragung"}));
    }

    // F1 runs the command of "Stanzen    F1"; with no program in the editor it reports so.
    void hotKeyF1()
    {
        m_app->HotKeyMGrHotKeyPressed(Qt::Key_F1);
        QCOMPARE(m_app->StatusPanel(1), QStringLiteral("Dateiname nicht gefunden"));
        QCOMPARE(logbook(), QStringList{" [?] Dateiname nicht gefunden"});

        writeProgram(QStringLiteral("KURZ.NC"), "%\r\nN10 M30\r\n");
        openProgram(QStringLiteral("KURZ.NC"));
        m_app->HotKeyMGrHotKeyPressed(Qt::Key_F1);
        runTicks(91 + 3 * 2);
        QCOMPARE(m_received, QByteArray("%*\r\n(KURZ.NC)\r\nN10 M30\r\n%"));
    }

    // The stop button empties the status bar and the editor; the transmission goes on.
    void stopButtonLeavesTheTransmission()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nN10 G0\r\nN20 M30\r\n");
        writeProgram(QStringLiteral("ANDERS.NC"), "%\r\nN10\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sbSendFile")->click();
        runTicks(91 + 2);
        openProgram(QStringLiteral("ANDERS.NC"));
        control<QToolButton>("sbStop")->click();
        for (int panel = 0; panel < 3; ++panel)
            QCOMPARE(m_app->StatusPanel(panel), QString());
        QVERIFY(m_app->CurrentFile().isEmpty());
        runTicks(20);
        QCOMPARE(m_received, QByteArray("%*\r\n(TEIL.NC)\r\nN10 G0\r\nN20 M30\r\n%"));
    }

    // A reception that starts in the middle stops the transmission after the current line.
    void receptionStartStopsTheTransmission()
    {
        QByteArray program("%\r\n");
        for (int i = 2; i <= 20; ++i)
            program += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + "\r\n";
        writeProgram(QStringLiteral("LANG.NC"), program);
        m_app->Profile.AddName = false;
        openProgram(QStringLiteral("LANG.NC"));
        control<QToolButton>("sbSendFile")->click();
        runTicks(91 + 6 * 2);
        QCOMPARE(m_received.count('\n'), 6);

        m_machine->write("%");
        runTicks(60);
        QCOMPARE(m_received.count('\n'), 7);
        QVERIFY(m_received.endsWith("N70 G1 X7\r\n"));
        QCOMPARE(m_app->StatusPanel(0), QStringLiteral("R"));
    }

    // Closing the window during a transmission: nothing more is sent, the port is closed.
    void closingDuringTransmission()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nN10 G0\r\nN20 G1\r\nN30 M30\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sbSendFile")->click();
        runTicks(91 + 2 * 2);
        const QByteArray before = m_received;
        m_app->close();
        QVERIFY(!m_app->ComPort.Open());
        runTicks(20);
        QCOMPARE(m_received, before);
        QCOMPARE(logbook().last(), QStringLiteral(" [A] Protokoll beendet"));
    }

    // The cable is pulled in the middle of a transmission: the send ends with a message and
    // the controls usable, the port is watched again, and once the machine is back the
    // program can be sent anew.
    void cablePulledMidTransmission()
    {
        const QByteArray program = "%\r\nN10 G0\r\nN20 G1\r\nN30 G1\r\nN40 M30\r\n";
        writeProgram(QStringLiteral("TEIL.NC"), program);
        m_app->Profile.AddName = false;
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sbSendFile")->click();
        runTicks(91 + 2 * 2);
        QVERIFY(m_received.startsWith("%*\r\nN10 G0\r\n"));

        m_machine->closeMaster();
        QTRY_VERIFY(!m_app->ComPort.Open());
        runTicks(20);
        QCOMPARE(logbook().last(), QStringLiteral(" [T] Übertragung abgebrochen: Schnittstelle geschlossen"));
        QVERIFY(control<QToolButton>("sbSendFile")->isEnabled());
        QVERIFY(control<QComboBox>("cbMaschine")->isEnabled());
        QVERIFY(!sender().State().Transmitting);

        m_machine = std::make_unique<PseudoTerminal>();
        m_machine->mapToComPort(1);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->ComPort.Open(), 3000);
        m_received.clear();
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sbSendFile")->click();
        runTicks(91 + 6 * 2);
        QCOMPARE(m_received, QByteArray("%*\r\nN10 G0\r\nN20 G1\r\nN30 G1\r\nN40 M30\r\n%"));
    }
};

QTEST_MAIN(TestWendrixMainSend)
#include "tst_WendrixMainSend.moc"
