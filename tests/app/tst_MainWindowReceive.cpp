#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"

#include <QAction>
#include <QtTest>

#include <memory>

// A machine on a pseudo-terminal punches out programs and requests to the real main window,
// whose serial ticks run on a virtual clock. The delays are one second (18 ticks).
class TestMainWindowReceive : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> machine;
    std::unique_ptr<VirtualTickClock> clock;
    std::unique_ptr<MainWindow> window;
    MachineProfile profile;

    QString Source(const QString &name) const { return profile.SourcePath + QLatin1Char('/') + name; }
    QString Group(const QString &name) const { return profile.GroupPath + QLatin1Char('/') + name; }

    // Lets the port deliver what the machine sent, then runs the clock on tick by tick until
    // `done` holds.
    bool AdvanceUntil(const std::function<bool()> &done, int maxTicks = 400)
    {
        QTest::qWait(50);
        for (int tick = 0; tick < maxTicks; ++tick) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            clock->advance(1);
        }
        return done();
    }

    // Waits until the logbook holds `text` as its last line.
    bool WaitForLogbook(const QString &text, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList texts = LogbookTexts(profile.LogbookFile);
                return !texts.isEmpty() && texts.last() == text;
            },
            timeoutMs);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        machine = std::make_unique<PseudoTerminal>();
        QVERIFY(machine->isValid());
        machine->mapToComPort(1);
        setProfileDefaults(profile, QStringLiteral("Standard"));
        profile.ExitDelay = 1;
        profile.BreakDelay = 1;
        profile.StopDelay = 1;
        profile.StartDelay = 1;
        profile.ComPort = 1;
        profile.Baud = 9600;
        profile.Databits = 8;
        profile.Parity = ParityKind::None;
        computeDerivedValues(profile);
        writeStartupMachine(profile, SettingsRoot::User);
        writeOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName));
        writeComPortGroup(profile, SettingsRoot::User, comPortKeyPath(profile.MachineName));
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        clock = std::make_unique<VirtualTickClock>(1000);
        window = std::make_unique<MainWindow>(nullptr, *clock);
        window->show();
        // The port watch opens the port within about a second.
        QVERIFY(QTest::qWaitFor([&] { return window->session().port().isOpen(); }, 5000));
    }

    void cleanup()
    {
        window.reset();
        clock.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        machine.reset();
        env.reset();
    }

    void workedExampleIsStoredAsWelle2()
    {
        machine->write(QByteArray(20, '\0') + "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n%" +
                       QByteArray(20, '\0'));
        QVERIFY(QTest::qWaitFor([&] {
            const ReceptionState &s = window->session().reception();
            return s.EndFound && s.LineBuffer == QStringLiteral("%") && s.LastControl == LastControlKind::NUL;
        }));
        QCOMPARE(window->statusText(StatusPanel::Mode), QStringLiteral("R"));
        QCOMPARE(window->statusText(StatusPanel::Activity), QStringLiteral("Programmende gefunden"));
        QCOMPARE(window->statusText(StatusPanel::Detail), QStringLiteral("M30"));
        QVERIFY(!window->findChild<QWidget *>("sendButton")->isEnabled());
        QVERIFY(AdvanceUntil([&] { return !window->session().reception().Receiving; }));
        QVERIFY(window->findChild<QWidget *>("sendButton")->isEnabled());
        const QByteArray stored = ReadFile(Source("WELLE2"));
        QCOMPARE(stored.mid(stored.indexOf('\n') + 1),
                 QByteArray("%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n"));
        QVERIFY(QRegularExpression(
                    QStringLiteral("^\\{---------------  \\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d  "
                                   "---------------\\}\r\n"))
                    .match(QString::fromLatin1(stored))
                    .hasMatch());
        QCOMPARE(LogbookTexts(profile.LogbookFile).mid(0, 2),
                 QStringList({" [R] Empfang freigeben", " [R]   ...  WELLE2"}));
        QCOMPARE(window->statusText(StatusPanel::Activity), QStringLiteral("Ende des Empfangs"));
        QCOMPARE(window->statusText(StatusPanel::Detail), QStringLiteral("  ...  WELLE2"));
    }

    // The cable is pulled in the middle of a program whose name is already stored: the good
    // program stays, the lines so far go beside it, and the logbook says so. While the
    // reception ran, neither the machine nor the port could be changed.
    void pulledCableKeepsTheLinesBesideTheGoodProgram()
    {
        WriteFile(Source("WELLE"), "%\r\n(WELLE)\r\nN10 G0 X0\r\nN20 G1 X5\r\nM30\r\n");
        WriteFile(Source("WELLE (unvollständig)"), "earlier\r\n");
        auto *machines = window->findChild<QWidget *>("machineCombo");
        auto *interface = window->findChild<QAction *>("serialSettingsAction");
        auto *define = window->findChild<QAction *>("defineMachineAction");
        machine->write("%\r\n(WELLE)\r\nN10 G0 X0\r\nN2");
        QVERIFY(QTest::qWaitFor(
            [&] { return window->session().reception().ProgramName == QStringLiteral("WELLE"); }));
        QVERIFY(!machines->isEnabled());
        QVERIFY(!interface->isEnabled());
        QVERIFY(!define->isEnabled());

        machine->closeMaster();
        QVERIFY(QTest::qWaitFor([&] { return !window->session().port().isOpen(); }, 5000));
        QVERIFY(!window->session().reception().Receiving);
        QCOMPARE(ReadFile(Source("WELLE")), QByteArray("%\r\n(WELLE)\r\nN10 G0 X0\r\nN20 G1 X5\r\nM30\r\n"));
        QCOMPARE(ReadFile(Source("WELLE (unvollständig)")), QByteArray("earlier\r\n"));
        const QString stored = Source("WELLE (unvollständig 2)");
        const QByteArray lines = ReadFile(stored);
        QVERIFY2(lines.startsWith("{---------------  "), lines.constData());
        QVERIFY2(lines.endsWith("---------------}\r\n%\r\n(WELLE)\r\nN10 G0 X0\r\nN2\r\n"),
                 lines.constData());
        QCOMPARE(LogbookTexts(profile.LogbookFile).last(),
                 " [R] Empfang abgebrochen: Schnittstelle getrennt, gespeichert als " + stored);
        QCOMPARE(window->statusText(StatusPanel::Activity), QStringLiteral("Empfang abgebrochen"));
        QVERIFY(machines->isEnabled());
        QVERIFY(interface->isEnabled());
        QVERIFY(define->isEnabled());
        // Nothing of the reception is left to rescue at the next start.
        QCOMPARE(QDir(ReceptionJournal::defaultFolder()).entryList(QDir::Files), QStringList());
    }

    // Closing the window in the middle of a reception stores the lines the same way.
    void closingTheWindowKeepsTheLines()
    {
        machine->write("%\r\n(WELLE)\r\nN10 G0 X0\r\n");
        QVERIFY(QTest::qWaitFor([&] { return window->session().reception().ReceivedLines.count() == 4; }));
        window->close();
        QVERIFY(ReadFile(Source("WELLE (unvollständig)")).endsWith("%\r\n(WELLE)\r\nN10 G0 X0\r\n"));
        const QStringList log = LogbookTexts(profile.LogbookFile);
        QCOMPARE(log.mid(log.size() - 2),
                 QStringList({" [R] Empfang abgebrochen: Programm geschlossen, gespeichert als " +
                                  Source("WELLE (unvollständig)"),
                              " [A] Protokoll beendet"}));
    }

    void requestIsAnsweredFromTheGroupFolder_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("sentNote"); // after the path in the logbook line
        QTest::newRow("name in parentheses")
            << QByteArray("%100\r\n(WELLE2)\r\nM30\r\n%") + QByteArray(3, '\0') << "WELLE2"
            << "WELLE2"
            << "";
        QTest::newRow("coded name") << QByteArray("%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%") << "4711.NC2"
                                    << "4711.NC2"
                                    << "";
        QTest::newRow("name in other letter case") << QByteArray("%100\r\n(welle2)\r\nM30\r\n%") << "welle2"
                                                   << "WELLE2"
                                                   << "  (angefordert: welle2, gesendet: WELLE2)";
    }

    void requestIsAnsweredFromTheGroupFolder()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, requested);
        QFETCH(QString, fileName);
        QFETCH(QString, sentNote);
        WriteFile(Group(fileName), "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        machine->write(request);
        const QByteArray expected = "%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%";
        QByteArray sent;
        QVERIFY(AdvanceUntil([&] {
            sent += machine->readAvailable();
            return sent.size() >= expected.size();
        }));
        QCOMPARE(sent, expected);
        const QStringList log = LogbookTexts(profile.LogbookFile);
        QVERIFY(log.contains(QStringLiteral(" [R] 100  ...  ") + requested));
        QVERIFY2(log.contains(QStringLiteral(" [T] ") + Group(fileName) + sentNote),
                 qPrintable(log.join('\n')));
        QCOMPARE(QDir(profile.SourcePath).entryList(QDir::Files), QStringList());
    }

    void requestOutsideTheFoldersIsRefused()
    {
        WriteFile(env->home() + "/Werkstatt/Standard/x", "%\r\nN1\r\n");
        machine->write("%100\r\n(../x)\r\nM30\r\n%");
        QVERIFY(AdvanceUntil([&] { return !window->session().reception().Receiving; }));
        QVERIFY(WaitForLogbook(QStringLiteral(" [R] Anfrage nicht gefunden")));
        QCOMPARE(window->statusText(StatusPanel::Mode), QStringLiteral("R"));
        QCOMPARE(window->statusText(StatusPanel::Activity), QStringLiteral("Anfrage"));
        QCOMPARE(window->statusText(StatusPanel::Detail), QStringLiteral("Dateiname nicht gefunden"));
        clock->advance(200);
        QCOMPARE(machine->readFor(100), QByteArray());
    }

    void missingSourceFolderKeepsTheProgramInTheRescueFolder()
    {
        QVERIFY(QDir(profile.SourcePath).removeRecursively());
        const int shown = MessageBox::shownCount();
        machine->write("%\r\n(WELLE)\r\nN10 G0 X0\r\nM30\r\n");
        QVERIFY(AdvanceUntil([&] { return MessageBox::shownCount() > shown; }));
        const QString rescued = profile.LogPath + "/WELLE";
        QVERIFY(ReadFile(rescued).endsWith("%\r\n(WELLE)\r\nN10 G0 X0\r\nM30\r\n"));
        QVERIFY(MessageBox::lastText().contains(rescued));
        QVERIFY(MessageBox::lastText().contains(Source("WELLE")));
        // The window goes on receiving.
        QVERIFY(QDir().mkpath(profile.SourcePath));
        machine->write("%\r\n(NEU)\r\nM30\r\n");
        QVERIFY(AdvanceUntil([&] { return QFile::exists(Source("NEU")); }));
    }
};

QTEST_MAIN(TestMainWindowReceive)
#include "tst_MainWindowReceive.moc"
