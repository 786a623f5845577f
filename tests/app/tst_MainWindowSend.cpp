#include "app/MainWindow.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "transfer/TransferSession.h"
#include "transfer/Transmission.h"
#include "transfer/gui/RestartHeaderDialog.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// Sending from the real main window, offscreen, to a machine on a pseudo-terminal: the
// window's port watch opens the port (in real time, within about a second), then the send
// runs in virtual ticks.
class TestMainWindowSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PseudoTerminal> m_machine;
    std::unique_ptr<VirtualTickClock> m_clock;
    std::unique_ptr<MainWindow> m_app;
    QByteArray m_received;
    QList<int> m_progress;

    Transmission &sender() { return *m_app->findChild<Transmission *>(); }
    template <typename T> T *control(const char *name) { return m_app->findChild<T *>(QLatin1String(name)); }

    QString sourceFile(const QString &name) const
    {
        return m_app->profile().SourcePath + QDir::separator() + name;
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
        control<QLineEdit>("programNameEdit")->setText(name);
        control<QToolButton>("openButton")->click();
        QCOMPARE(m_app->currentFile(), sourceFile(name));
    }

    // Moves the tick clock on tick by tick; the machine reads what arrives.
    void runTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            m_clock->advance(1);
            for (int round = 0; round < 4; ++round) {
                QCoreApplication::processEvents();
                m_received += m_machine->readAvailable();
            }
        }
    }

    // The machine holds the line with XOFF, and lets it go with XON. The window's port must
    // use software flow for sending (useSoftwareFlow) for these to hold anything.
    void useSoftwareFlow()
    {
        m_app->profile().SWFlowOptions = SWFlowMode::Transmit;
        writeComPortGroup(m_app->profile(), SettingsRoot::User, comPortKeyPath(m_app->profile().MachineName));
        m_app->session().reloadPortSettings();
        m_clock->advance(20); // the port watch reopens the port a second later
        QTRY_VERIFY(m_app->session().port().isOpen());
    }
    void machineHolds()
    {
        m_machine->write("\x13");
        QTest::qWait(20);
        m_received += m_machine->readAvailable();
    }
    void machineResumes() { m_machine->write("\x11"); }

    // "%" and the lines N20 to N<lines × 10>, a whole line each.
    static QByteArray longProgram(int lines)
    {
        QByteArray program("%\r\n");
        for (int i = 2; i <= lines; ++i)
            program += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + "\r\n";
        return program;
    }
    // What the machine gets of longProgram: the start line carries the name mark.
    static QByteArray asSent(QByteArray program) { return program.replace(0, 1, "%*"); }

    QStringList logbook() const
    {
        QFile file(m_app->profile().LogbookFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.append(QString::fromLatin1(line.mid(17)).chopped(1));
        return lines;
    }

    // Runs "Senden ab Satz …" for `point`; `edit` then changes the header shown and sends it
    // (none: no header dialog is expected).
    void restartAt(const QString &point, const std::function<void(QPlainTextEdit *)> &edit)
    {
        QTimer::singleShot(0, m_app.get(), [this, point, edit] {
            auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(input);
            input->setTextValue(point);
            input->accept();
            if (edit)
                answerHeaderDialog(edit);
        });
        control<QAction>("sendFromBlockAction")->trigger();
    }
    void answerHeaderDialog(const std::function<void(QPlainTextEdit *)> &edit)
    {
        QTimer::singleShot(10, m_app.get(), [this, edit] {
            auto *dialog = m_app->findChild<RestartHeaderDialog *>();
            if (!dialog || !dialog->isVisible())
                return answerHeaderDialog(edit);
            edit(dialog->findChild<QPlainTextEdit *>(QStringLiteral("headerEdit")));
            dialog->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
        });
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
        m_app = std::make_unique<MainWindow>(nullptr, *m_clock);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->session().port().isOpen(), 3000);
        QVERIFY(m_app->session().transmitTrigger() != 0);
        m_received.clear();
        m_progress.clear();
        connect(&sender(), &Transmission::progressChanged, this,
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
        auto *sendButton = control<QToolButton>("sendButton");
        auto *machineList = control<QComboBox>("machineCombo");
        sendButton->click();

        QVERIFY(m_app->currentFile().isEmpty()); // saved and closed
        QVERIFY(!sendButton->isEnabled());
        QVERIFY(!machineList->isEnabled());
        QVERIFY(!control<QAction>("serialSettingsAction")->isEnabled());
        QVERIFY(!control<QAction>("defineMachineAction")->isEnabled());
        QCOMPARE(m_app->statusText(StatusPanel::Mode), QStringLiteral("T"));
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Verzögerung beim Start"));
        QCOMPARE(m_app->statusText(StatusPanel::Detail), sourceFile(QStringLiteral("TEIL.NC")));

        QStringList countdown; // what the status timer shows once a second
        for (int second = 0; second < 5; ++second) {
            runTicks(18);
            sender().showCountdown();
            countdown.append(m_app->statusText(StatusPanel::Mode));
        }
        QCOMPARE(countdown, (QStringList{"4", "3", "2", "1", "0"}));

        runTicks(20);
        QCOMPARE(m_received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
        QCOMPARE(m_progress, (QList<int>{0, 33, 67, 100, 0}));
        QCOMPARE(control<QProgressBar>("progressBar")->value(), 0);
        QVERIFY(sendButton->isEnabled());
        QVERIFY(machineList->isEnabled());
        QVERIFY(control<QAction>("serialSettingsAction")->isEnabled());
        QVERIFY(control<QAction>("defineMachineAction")->isEnabled());
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Ende der Übertragung"));
        QCOMPARE(logbook(), (QStringList{" [T] " + sourceFile(QStringLiteral("TEIL.NC")),
                                         " [?] Verzögerung beim Start", " [T] Ende der Übertragung"}));
    }

    // While a program goes out the bar says how many of its lines went and how long the
    // rest takes at their pace; at the end it says nothing.
    void progressBarTellsLinesAndTimeLeft()
    {
        m_app->profile().LineDelay = 18; // a line a second
        writeProgram(QStringLiteral("ZEHN.NC"), longProgram(10));
        openProgram(QStringLiteral("ZEHN.NC"));
        auto *bar = control<QProgressBar>("progressBar");
        control<QToolButton>("sendButton")->click();
        QVERIFY(!bar->isTextVisible()); // the start delay: nothing has gone out
        for (int tick = 0; tick < 18 * 8 && !bar->isTextVisible(); ++tick)
            runTicks(1);
        // The start line, the name line the send puts in, the nine blocks.
        QVERIFY2(bar->format().startsWith(QStringLiteral("1 von 11 Zeilen · 9 % · ")),
                 qPrintable(bar->format()));
        runTicks(18 * 3);
        const QRegularExpression midway(
            QStringLiteral("^([34]) von 11 Zeilen · \\d+ % · \\d+ Byte – noch 0:(\\d\\d)$"));
        const QRegularExpressionMatch match = midway.match(bar->format());
        QVERIFY2(match.hasMatch(), qPrintable(bar->format()));
        // The rest at the pace of a line a second, give or take the line's own time.
        const int left = 11 - match.captured(1).toInt();
        QVERIFY2(match.captured(2).toInt() >= left && match.captured(2).toInt() <= left * 3 / 2 + 1,
                 qPrintable(bar->format()));
        runTicks(18 * 12);
        QVERIFY(!m_app->session().isSending());
        QVERIFY(!bar->isTextVisible());
        QVERIFY(m_received.endsWith("N100 G1 X10\r\n%"));
    }

    // A send that cannot begin leaves its reason in the status bar, not the start delay's.
    void failedSendLeavesNoStartDelay()
    {
        writeProgram(QStringLiteral("OHNE.NC"), "N10 G0 X0\r\nN20 M30\r\n"); // no start character
        openProgram(QStringLiteral("OHNE.NC"));
        control<QToolButton>("sendButton")->click();
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("kein Start-Zeichen gefunden"));
        QVERIFY(control<QToolButton>("sendButton")->isEnabled());
        runTicks(18 * 6);
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("kein Start-Zeichen gefunden"));
        QVERIFY(m_received.isEmpty());
    }

    // A program named in the name fields but not opened (one too large for the editor) is
    // sent straight from its folder, the group folder too.
    void namedProgramIsSentWithoutTheEditor()
    {
        QFile group(m_app->profile().GroupPath + QStringLiteral("/GROSS.NC"));
        QVERIFY(group.open(QIODevice::WriteOnly));
        group.write("%\r\nO0815 (GROSS)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        group.close();
        QVERIFY(m_app->currentFile().isEmpty());
        control<QLineEdit>("programNameEdit")->setText(QStringLiteral("GROSS"));
        control<QLineEdit>("extensionEdit")->setText(QStringLiteral("NC"));
        control<QToolButton>("sendButton")->click();
        QCOMPARE(m_app->statusText(StatusPanel::Detail), group.fileName());
        runTicks(18 * 5 + 20);
        QCOMPARE(m_received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
    }

    // "Senden ab Satz …": a block that is not there is said and nothing goes out; a block
    // that is there shows its header, which the operator changes, and the machine gets the
    // head, that header and the rest.
    void sendFromBlock()
    {
        writeProgram(QStringLiteral("TEIL.NC"),
                     "%\r\nO0815 (WELLE)\r\nN10 G90 T2 M6\r\nN20 S900 M3\r\nN30 X1\r\nN40 M30\r\n%\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        restartAt(QStringLiteral("N90"), nullptr);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Satz N90 nicht gefunden"));
        QVERIFY(!m_app->session().isSending());
        QCOMPARE(m_app->currentFile(), sourceFile(QStringLiteral("TEIL.NC")));

        QString shown;
        restartAt(QStringLiteral("30"), [&shown](QPlainTextEdit *header) {
            shown = header->toPlainText();
            header->appendPlainText(QStringLiteral("  M8  \n"));
        });
        QCOMPARE(shown, QStringLiteral("G90\nT2 M6\nS900 M3"));
        QVERIFY(m_app->currentFile().isEmpty()); // saved and closed, as for any send
        runTicks(18 * 5 + 20);
        QCOMPARE(m_received,
                 QByteArray("%*\r\nO0815 (*)\r\nG90\r\nT2 M6\r\nS900 M3\r\nM8\r\nN30 X1\r\nN40 M30\r\n%"));
        QCOMPARE(logbook().value(2),
                 QStringLiteral(" [T] Neustart ab Satz N30 (Zeile 5), Kopf: G90 | T2 M6 | S900 M3 | M8"));
    }

    // F1 runs the command of "Stanzen    F1"; with no program in the editor it reports so.
    void hotKeyF1()
    {
        m_app->onHotKey(Qt::Key_F1);
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Dateiname nicht gefunden"));
        QCOMPARE(logbook(), QStringList{" [?] Dateiname nicht gefunden"});

        writeProgram(QStringLiteral("KURZ.NC"), "%\r\nN10 M30\r\n");
        openProgram(QStringLiteral("KURZ.NC"));
        m_app->onHotKey(Qt::Key_F1);
        runTicks(91 + 3 * 2);
        QCOMPARE(m_received, QByteArray("%*\r\n(KURZ.NC)\r\nN10 M30\r\n%"));
    }

    // With no transmission running, the stop button empties the status bar and the editor,
    // and Esc does nothing (it would drop the program in the editor unsaved).
    void stopWithoutTransmissionClearsTheWindow()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nN10 G0\r\nN20 M30\r\n");
        writeProgram(QStringLiteral("ANDERS.NC"), "%\r\nN10\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 10);
        QCOMPARE(m_received, QByteArray("%*\r\n(TEIL.NC)\r\nN10 G0\r\nN20 M30\r\n%"));
        const QStringList logBefore = logbook();

        m_app->show();
        QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
        openProgram(QStringLiteral("ANDERS.NC"));
        QTest::keyClick(m_app.get(), Qt::Key_Escape);
        QCOMPARE(m_app->currentFile(), sourceFile(QStringLiteral("ANDERS.NC")));
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Ende der Übertragung"));

        control<QToolButton>("stopButton")->click();
        for (int panel = 0; panel < 3; ++panel)
            QCOMPARE(m_app->statusText(StatusPanel(panel)), QString());
        QVERIFY(m_app->currentFile().isEmpty());
        QCOMPARE(logbook(), logBefore);
    }

    // A reception that starts in the middle stops the transmission after the current line.
    void receptionStartStopsTheTransmission()
    {
        QByteArray program("%\r\n");
        for (int i = 2; i <= 20; ++i)
            program += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + "\r\n";
        writeProgram(QStringLiteral("LANG.NC"), program);
        m_app->profile().AddName = false;
        openProgram(QStringLiteral("LANG.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 6 * 2);
        QCOMPARE(m_received.count('\n'), 6);

        m_machine->write("%");
        runTicks(60);
        QCOMPARE(m_received.count('\n'), 7);
        QVERIFY(m_received.endsWith("N70 G1 X7\r\n"));
        QCOMPARE(m_app->statusText(StatusPanel::Mode), QStringLiteral("R"));
    }

    // Stop in the middle of a 200-line send, by the button or by Esc: nothing more goes out,
    // not even what the port was still holding for the machine; no end character; the
    // machine has whole lines; the logbook, the panels and the controls say it is over.
    void stopEndsTheSendAtOnce_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("stop button") << false;
        QTest::newRow("Esc") << true;
    }
    void stopEndsTheSendAtOnce()
    {
        QFETCH(bool, escape);
        const QByteArray program = longProgram(200);
        writeProgram(QStringLiteral("LANG.NC"), program);
        m_app->profile().AddName = false;
        useSoftwareFlow();
        if (escape) {
            m_app->show();
            QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
        }
        openProgram(QStringLiteral("LANG.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 20 * 2);
        machineHolds();
        const int linesAtMachine = int(m_received.count('\n'));
        QVERIFY(linesAtMachine >= 19);
        runTicks(10); // more lines wait in the port
        QVERIFY(m_app->session().port().outputPending() > 0);

        if (escape)
            QTest::keyClick(m_app.get(), Qt::Key_Escape);
        else
            control<QToolButton>("stopButton")->click();
        QCOMPARE(m_app->session().port().outputPending(), 0);
        machineResumes();
        runTicks(40);
        m_received += m_machine->readFor(50);
        QCOMPARE(m_received.count('\n'), linesAtMachine);
        QVERIFY(m_received.endsWith("\r\n"));
        QVERIFY(asSent(program).startsWith(m_received));
        QCOMPARE(logbook().last(), QStringLiteral(" [T] Übertragung abgebrochen: Stopp"));
        QCOMPARE((QStringList{m_app->statusText(StatusPanel::Mode), m_app->statusText(StatusPanel::Activity),
                              m_app->statusText(StatusPanel::Detail)}),
                 (QStringList{"T", "Übertragung abgebrochen", "Stopp"}));
        QVERIFY(control<QToolButton>("sendButton")->isEnabled());
        QVERIFY(control<QComboBox>("machineCombo")->isEnabled());
    }

    // The end of the transmission is the machine's: while it holds XOFF, the bytes written
    // last wait in the port and the end waits with them, the controls stay locked.
    void endWaitsUntilTheMachineHasEverything()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        useSoftwareFlow();
        openProgram(QStringLiteral("TEIL.NC"));
        auto *sendButton = control<QToolButton>("sendButton");
        auto *machineList = control<QComboBox>("machineCombo");
        sendButton->click();
        runTicks(91 + 2);
        QCOMPARE(m_received, QByteArray("%*\r\n"));
        machineHolds();
        runTicks(100); // the rest and the end character are written long since
        const QString end = QStringLiteral(" [T] Ende der Übertragung");
        QVERIFY(m_app->session().port().outputPending() > 0);
        QVERIFY(!logbook().contains(end));
        QVERIFY(m_app->statusText(StatusPanel::Activity) != QStringLiteral("Ende der Übertragung"));
        QVERIFY(!sendButton->isEnabled());
        QVERIFY(!machineList->isEnabled());

        machineResumes();
        runTicks(3);
        QCOMPARE(m_received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
        QCOMPARE(logbook().last(), end);
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Ende der Übertragung"));
        QVERIFY(sendButton->isEnabled());
        QVERIFY(machineList->isEnabled());
    }

    // Closing while the machine holds the output: the window waits, usable, for what the port
    // holds to go out, at most the time those bytes need at the line's speed plus 2 s. A
    // machine that lets go gets them all; one that keeps holding gets none, and the logbook
    // counts them.
    void closeWaitsBoundedForTheHeldOutput_data()
    {
        QTest::addColumn<bool>("machineLetsGo");
        QTest::addColumn<bool>("quitMeanwhile");
        QTest::newRow("machine lets go") << true << false;
        QTest::newRow("machine keeps holding") << false << false;
        QTest::newRow("the application quits meanwhile") << false << true;
    }
    void closeWaitsBoundedForTheHeldOutput()
    {
        QFETCH(bool, machineLetsGo);
        QFETCH(bool, quitMeanwhile);
        const QByteArray program = longProgram(200);
        writeProgram(QStringLiteral("LANG.NC"), program);
        m_app->profile().AddName = false;
        useSoftwareFlow();
        openProgram(QStringLiteral("LANG.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 10 * 2);
        machineHolds();
        runTicks(10);
        const int held = m_app->session().port().outputPending();
        QVERIFY(held > 0);
        const QString closed = QStringLiteral(" [T] Übertragung abgebrochen: Schnittstelle geschlossen");
        const QString ended = QStringLiteral(" [A] Protokoll beendet");

        m_app->close();
        QVERIFY(m_app->session().port().isOpen());
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Programm wird beendet"));
        runTicks(35); // 1.9 s: less than the bound, whatever the bytes need at 2400 baud
        QVERIFY(m_app->session().port().isOpen());
        QVERIFY(!logbook().contains(ended));

        if (quitMeanwhile) {
            // The event loop ends before the wait does (the session ends): the window goes
            // with the close finished, and its logbook lines written.
            const QString logbookFile = m_app->profile().LogbookFile;
            m_app.reset();
            QFile file(logbookFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
            QVERIFY(lines.size() >= 2);
            QCOMPARE(QString::fromLatin1(lines.at(lines.size() - 2).mid(17)).trimmed(),
                     (closed + QStringLiteral(" (%1 Zeichen nicht gesendet)").arg(held)).trimmed());
            QCOMPARE(QString::fromLatin1(lines.last().mid(17)).trimmed(), ended.trimmed());
            return;
        }
        if (machineLetsGo) {
            machineResumes();
            runTicks(3);
            QVERIFY(!m_app->session().port().isOpen());
            QVERIFY(m_received.endsWith("\r\n"));
            QVERIFY(asSent(program).startsWith(m_received));
            QCOMPARE(logbook().mid(logbook().size() - 2), (QStringList{closed, ended}));
        } else {
            const QByteArray before = m_received;
            runTicks(25);
            QVERIFY(!m_app->session().port().isOpen());
            machineResumes();
            runTicks(10);
            QCOMPARE(m_received, before);
            QCOMPARE(logbook().mid(logbook().size() - 2),
                     (QStringList{closed + QStringLiteral(" (%1 Zeichen nicht gesendet)").arg(held), ended}));
        }
        m_app->close(); // once over, a further close changes nothing
        QCOMPARE(logbook().count(ended), 1);
    }

    // F1 held down repeats; neither its repeats nor "Stanzen" touch a running send (nor the
    // program then in the editor): they only say that one runs.
    void sendCommandDuringASendOnlySaysSo()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        writeProgram(QStringLiteral("ANDERS.NC"), "%\r\nN10\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        m_app->onHotKey(Qt::Key_F1);
        runTicks(10); // in the start delay
        openProgram(QStringLiteral("ANDERS.NC"));
        control<QToolButton>("editButton")->click();
        auto *editor = control<TextFileEditor>("editor");
        QTest::keyClicks(editor, QStringLiteral("G0")); // unsaved edits: not even asked about
        QVERIFY(editor->isModified());
        const QStringList logBefore = logbook();
        const int questions = MessageBox::shownCount();
        for (int repeat = 0; repeat < 5; ++repeat)
            m_app->onHotKey(Qt::Key_F1);
        control<QAction>("sendAction")->trigger();
        QCOMPARE(m_app->statusText(StatusPanel::Activity), QStringLiteral("Übertragung läuft"));
        QCOMPARE(MessageBox::shownCount(), questions);
        QCOMPARE(m_app->currentFile(), sourceFile(QStringLiteral("ANDERS.NC")));
        QVERIFY(editor->isModified());
        QCOMPARE(logbook(), logBefore);

        runTicks(91 + 10);
        QCOMPARE(m_received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
    }

    // The port stays as it is while a transmission or a reception runs: the interface dialog
    // and the machine switch are refused, with the reason in the status bar.
    void portChangesWaitForTheTransfer_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<QString>("reason");
        QTest::newRow("transmission") << true << "Übertragung läuft";
        QTest::newRow("reception") << false << "Empfang läuft";
    }
    void portChangesWaitForTheTransfer()
    {
        QFETCH(bool, sending);
        QFETCH(QString, reason);
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        if (sending) {
            openProgram(QStringLiteral("TEIL.NC"));
            control<QToolButton>("sendButton")->click();
            runTicks(91 + 2);
        } else {
            m_machine->write("%\r\nN10 G1\r\n");
            QTRY_VERIFY(m_app->session().reception().Receiving);
        }
        QSignalSpy closed(&m_app->session().port(), &SerialPort::closed);
        // Should the dialog come up after all, it is cancelled rather than left hanging.
        QTimer::singleShot(500, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        m_app->editSerialSettings();
        QVERIFY(m_app->statusText(StatusPanel::Detail).startsWith(reason));
        QVERIFY(m_app->statusText(StatusPanel::Detail).contains(QStringLiteral("Schnittstelle")));

        auto *machineList = control<QComboBox>("machineCombo");
        machineList->setEditText(QStringLiteral("FRAES2"));
        m_app->switchMachine();
        QCOMPARE(m_app->profile().MachineName, QStringLiteral("Standard"));
        QCOMPARE(machineList->currentText().toUpper(), QStringLiteral("STANDARD"));
        QVERIFY(m_app->statusText(StatusPanel::Detail).contains(QStringLiteral("Maschinenwechsel")));
        QCOMPARE(closed.count(), 0);
        QVERIFY(m_app->session().port().isOpen());
        if (sending) {
            runTicks(20);
            QCOMPARE(m_received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
        }
    }

    // Closing the window during a transmission: nothing more is sent, the port is closed.
    void closingDuringTransmission()
    {
        writeProgram(QStringLiteral("TEIL.NC"), "%\r\nN10 G0\r\nN20 G1\r\nN30 M30\r\n");
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 2 * 2);
        const QByteArray before = m_received;
        m_app->close();
        QVERIFY(!m_app->session().port().isOpen());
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
        m_app->profile().AddName = false;
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 2 * 2);
        QVERIFY(m_received.startsWith("%*\r\nN10 G0\r\n"));

        m_machine->closeMaster();
        QTRY_VERIFY(!m_app->session().port().isOpen());
        runTicks(20);
        QCOMPARE(logbook().last(), QStringLiteral(" [T] Übertragung abgebrochen: Schnittstelle geschlossen"));
        QVERIFY(control<QToolButton>("sendButton")->isEnabled());
        QVERIFY(control<QComboBox>("machineCombo")->isEnabled());
        QVERIFY(!sender().state().Transmitting);

        m_machine = std::make_unique<PseudoTerminal>();
        m_machine->mapToComPort(1);
        m_clock->advance(20); // the port watch finds the device back
        QTRY_VERIFY(m_app->session().port().isOpen());
        m_received.clear();
        openProgram(QStringLiteral("TEIL.NC"));
        control<QToolButton>("sendButton")->click();
        runTicks(91 + 6 * 2);
        QCOMPARE(m_received, QByteArray("%*\r\nN10 G0\r\nN20 G1\r\nN30 G1\r\nN40 M30\r\n%"));
    }
};

QTEST_MAIN(TestMainWindowSend)
#include "tst_MainWindowSend.moc"
