#include "library/MachineProfile.h"
#include "transfer/ProgramRestart.h"
#include "transfer/SerialPort.h"
#include "transfer/Transmission.h"
#include "versions/SentProgramRecord.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// The send path over a real pseudo-terminal in virtual ticks: the test plays the machine on
// the master side and moves the tick clock; the program's serial component and the
// transmission run as they do in the program.
namespace {

// What the machine received, and at which tick.
struct Arrival
{
    qint32 tick;
    QByteArray bytes;
};

class SendRig : public QObject
{
public:
    explicit SendRig(TestEnvironment &env) : clock(100000), port(clock), send(profile, port, TransmitTrigger)
    {
        setProfileDefaults(profile, QStringLiteral("FRAES1"));
        profile.LogPath = env.path(QStringLiteral("log"));
        QDir().mkpath(profile.LogPath);
        computeDerivedValues(profile);
        pty.mapToComPort(1);
        port.setComNumber(1);

        connect(&port, &SerialPort::timerTriggerFired, this, [this](SerialPort::TriggerHandle handle) {
            if (handle == TransmitTrigger)
                send.transmitTriggerFired();
        });
        connect(&send, &Transmission::statusChanged, this, [this](StatusPanel panel, const QString &text) {
            panels[int(panel)] = text;
            record(QStringLiteral("panel%1=%2").arg(int(panel)).arg(text));
        });
        connect(&send, &Transmission::progressChanged, this,
                [this](int position) { progress.append(position); });
        connect(&send, &Transmission::countdownRunningChanged, this,
                [this](bool on) { record(on ? QStringLiteral("timer on") : QStringLiteral("timer off")); });
        connect(&send, &Transmission::sendControlsEnabledChanged, this, [this](bool enabled) {
            controlsEnabled = enabled;
            record(QStringLiteral("lock %1").arg(enabled));
        });
        connect(&send, &Transmission::sendEnabledChanged, this,
                [this](bool enabled) { record(QStringLiteral("send button %1").arg(enabled)); });
        connect(&send, &Transmission::programNameCleared, this,
                [this] { record(QStringLiteral("name cleared")); });
    }

    void open()
    {
        // Line settings a pseudo-terminal takes.
        port.setBaud(9600);
        port.setDataBits(8);
        port.setParity(ParityKind::None);
        port.setHwFlowOptions(0);
        port.setOpen(true);
        TransmitTrigger = port.registerTimerTrigger();
    }

    void writeProgram(const QString &name, const QByteArray &bytes)
    {
        QFile file(profile.SourcePath + QDir::separator() + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Lets the component hand what it was given to the line, and collects what arrived.
    void settle()
    {
        for (int round = 0; round < 50; ++round) {
            QCoreApplication::processEvents();
            maxPending = qMax(maxPending, port.outputPending());
            const QByteArray bytes = machineReads ? pty.readAvailable() : QByteArray();
            if (!bytes.isEmpty()) {
                received += bytes;
                if (!arrivals.isEmpty() && arrivals.last().tick == clock.now())
                    arrivals.last().bytes += bytes;
                else
                    arrivals.append({clock.now(), bytes});
            }
            if (round >= 2 && bytes.isEmpty() && (port.outputPending() == 0 || !machineReads))
                return;
        }
    }

    void runTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            clock.advance(1);
            settle();
        }
    }

    QStringList logbook() const
    {
        QFile file(profile.LogbookFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.append(QString::fromLatin1(line.mid(17)).chopped(1)); // time stamp and Cr off
        return lines;
    }

    void record(const QString &event) { events.append(event); }

    PseudoTerminal pty;
    VirtualTickClock clock;
    MachineProfile profile;
    SerialPort port;
    SerialPort::TriggerHandle TransmitTrigger = 0;
    Transmission send;

    QByteArray received;
    QList<Arrival> arrivals;
    QStringList events;
    QString panels[3];
    QList<int> progress;
    bool controlsEnabled = false;
    bool machineReads = true;
    int maxPending = 0;
};

const QByteArray WorkedExample("%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");

// "%" and `count` numbered blocks: file line n + 1 holds block n.
QByteArray numberedProgram(int count)
{
    QByteArray program("%\r\n");
    for (int i = 1; i <= count; ++i)
        program += "N" + QByteArray::number(i).rightJustified(7, '0') + " G1 X1 Y2\r\n";
    return program;
}

} // namespace

class TestTransmission : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<SendRig> m_rig;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_rig = std::make_unique<SendRig>(*m_env);
        QVERIFY(m_rig->pty.isValid());
    }
    void cleanup()
    {
        m_rig.reset();
        m_env.reset();
    }

    // The worked example with the default settings: the machine gets exactly these bytes,
    // the first line after the start delay and one line delay, each further line one line
    // delay after the one before (a delay of n ticks ends when the clock has passed it).
    void workedExample()
    {
        SendRig &rig = *m_rig;
        rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), WorkedExample);
        const qint32 start = rig.clock.now();
        QVERIFY(rig.send.prepareSend(QStringLiteral("TEIL.NC")));
        QVERIFY(rig.send.state().Transmitting);
        const QString path = rig.profile.SourcePath + QDir::separator() + QStringLiteral("TEIL.NC");
        QCOMPARE(rig.panels[0], QStringLiteral("T"));
        QCOMPARE(rig.panels[1], QStringLiteral("Übertragung"));
        QCOMPARE(rig.panels[2], path);
        QVERIFY(rig.events.contains(QStringLiteral("send button 0")));

        rig.runTicks(120);
        QCOMPARE(rig.received, QByteArray("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%"));
        QCOMPARE(rig.arrivals.size(), 4);
        const qint32 startTicks = 91; // 5 s
        const qint32 lineTicks = 1 + 1;
        QCOMPARE(rig.arrivals.at(0).tick - start, startTicks + lineTicks);
        QCOMPARE(rig.arrivals.at(0).bytes, QByteArray("%*\r\n"));
        for (int i = 1; i < rig.arrivals.size(); ++i)
            QCOMPARE(rig.arrivals.at(i).tick - rig.arrivals.at(i - 1).tick, lineTicks);
        QCOMPARE(rig.arrivals.last().bytes, QByteArray("N20 M30\r\n%"));

        QCOMPARE(rig.progress, (QList<int>{0, 33, 67, 100, 0}));
        QCOMPARE(rig.events.filter(QStringLiteral("timer")).last(), QStringLiteral("timer off"));
        QVERIFY(!rig.send.state().Transmitting);
        QVERIFY(!rig.send.state().Program->isOpen());
        QVERIFY(rig.controlsEnabled);
        QCOMPARE(rig.panels[0], QStringLiteral("T"));
        QCOMPARE(rig.panels[1], QStringLiteral("Ende der Übertragung"));
        QCOMPARE(rig.panels[2], QStringLiteral(" ...   "));
        QCOMPARE(rig.logbook(),
                 (QStringList{QStringLiteral(" [T] ") + path, QStringLiteral(" [T] Ende der Übertragung")}));
        // The machine's record names the program as sent, with the content it had.
        SentProgramRecord sent(SentProgramRecord::fileFor(rig.profile));
        QCOMPARE(sent.stateOf(path), SentProgramRecord::State::Unchanged);
        QCOMPARE(sent.lastSent()->Path, path);
    }

    void endOfTransmission_data()
    {
        QTest::addColumn<bool>("checkEndProg");
        QTest::addColumn<int>("trailer");
        QTest::addColumn<QString>("endChar");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray body("%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n");
        QTest::newRow("end character alone") << false << 0 << "%"
                                             << "CrLf" << body + "%";
        QTest::newRow("end character and line end") << true << 0 << "%"
                                                    << "CrLf" << body + "%\r\n";
        QTest::newRow("trailer") << true << 3 << "%"
                                 << "CrLf" << body + QByteArray("%\r\n\0\0\0\r\n", 8);
        QTest::newRow("trailer without end line") << false << 3 << "%"
                                                  << "CrLf" << body + QByteArray("%\0\0\0\r\n", 6);
        QTest::newRow("no end character: the file's last line is sent") << true << 0 << ""
                                                                        << "CrLf" << body + "%\r\n";
        QTest::newRow("end character by number") << false << 0 << "$25"
                                                 << "CrLf" << body + "%";
        QTest::newRow("line end Cr") << true << 0 << "%"
                                     << "Cr  " << QByteArray("%*\rO0815 (*)\rN10 G0 X0 Y0\rN20 M30\r%\r");
        QTest::newRow("line end LfCr")
            << true << 0 << "%"
            << "LfCr" << QByteArray("%*\n\rO0815 (*)\n\rN10 G0 X0 Y0\n\rN20 M30\n\r%\n\r");
    }
    void endOfTransmission()
    {
        QFETCH(bool, checkEndProg);
        QFETCH(int, trailer);
        QFETCH(QString, endChar);
        QFETCH(QString, lineEnd);
        QFETCH(QByteArray, expected);
        SendRig &rig = *m_rig;
        rig.profile.CheckEndProg = checkEndProg;
        rig.profile.Trailer = trailer;
        rig.profile.EndCharStr = endChar;
        rig.profile.SndEndOfLine = lineEnd;
        computeDerivedValues(rig.profile);
        rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), WorkedExample);
        QVERIFY(rig.send.prepareSend(QStringLiteral("TEIL.NC")));
        rig.runTicks(120);
        QCOMPARE(rig.received, expected);
        QVERIFY(!rig.send.state().Transmitting);
    }

    // Two programs in one file: after the first program's end the loop pauses SendDelay
    // before the second, with the leader right before it; the first program gets none.
    void furtherProgram_data()
    {
        QTest::addColumn<QByteArray>("endLine");
        QTest::addColumn<int>("header");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("M30 with leader") << QByteArray("N90 M30") << 5 << true;
        QTest::newRow("M02 without leader") << QByteArray("N90 M02") << 0 << true;
        QTest::newRow("M30 alone is no end") << QByteArray("M30") << 5 << false;
        QTest::newRow("M2 is no end") << QByteArray("N90 M2") << 5 << false;
    }
    void furtherProgram()
    {
        QFETCH(QByteArray, endLine);
        QFETCH(int, header);
        QFETCH(bool, recognised);
        SendRig &rig = *m_rig;
        rig.profile.Header = header;
        rig.profile.SendDelay = 1; // 18 ticks
        rig.profile.AddName = false;
        computeDerivedValues(rig.profile);
        rig.open();
        rig.writeProgram(QStringLiteral("ZWEI.NC"),
                         "%1\r\nN10 G0\r\n" + endLine + "\r\n%2\r\nN10 G1\r\n" + endLine + "\r\n%\r\n");
        QVERIFY(rig.send.prepareSend(QStringLiteral("ZWEI.NC")));
        rig.runTicks(91);
        rig.events.clear();
        rig.runTicks(60);

        const QByteArray leader = header > 0 && recognised ? QByteArray(header, '\0') + "\r\n" : QByteArray();
        QCOMPARE(rig.received,
                 "%*\r\nN10 G0\r\n" + endLine + "\r\n" + leader + "%2\r\nN10 G1\r\n" + endLine + "\r\n%");
        QCOMPARE(rig.arrivals.size(), 6);
        const qint32 gap = rig.arrivals.at(3).tick - rig.arrivals.at(2).tick;
        QCOMPARE(gap, recognised ? 18 + 1 : 1 + 1);
        QCOMPARE(rig.arrivals.at(3).bytes, leader + "%2\r\n");
        const bool announced = rig.events.contains(QStringLiteral("panel1=Übertragung startet"));
        QCOMPARE(announced, recognised);
        if (recognised) {
            QVERIFY(rig.events.indexOf(QStringLiteral("panel1=Übertragung startet")) <
                    rig.events.indexOf(QStringLiteral("panel1=Sende Daten")));
            QVERIFY(rig.events.contains(QStringLiteral("timer on")));
        }
    }

    // A machine that stops reading: the loop writes only while less than half the output
    // buffer waits, waits for room without losing a byte, and goes on once the machine reads.
    void fullOutputBufferHoldsTheLoop()
    {
        SendRig &rig = *m_rig;
        rig.profile.AddName = false;
        computeDerivedValues(rig.profile);
        rig.open();
        QByteArray program("%\r\n");
        const QByteArray filler(180, 'X');
        for (int i = 1; i <= 600; ++i)
            program += "N" + QByteArray::number(i) + " (" + filler + ")\r\n";
        rig.writeProgram(QStringLiteral("VOLL.NC"), program);
        QVERIFY(rig.send.prepareSend(QStringLiteral("VOLL.NC")));

        rig.machineReads = false;
        rig.runTicks(91 + 600 * 2);
        QVERIFY(rig.send.isRunning()); // held up: the pseudo-terminal took what it could
        const int lineBytes = int(filler.size()) + 12;
        QVERIFY2(rig.port.outputPending() >= SerialPort::OutSize / 2,
                 qPrintable(QString::number(rig.port.outputPending())));
        QVERIFY2(rig.maxPending < SerialPort::OutSize / 2 + lineBytes,
                 qPrintable(QString::number(rig.maxPending)));
        const qint64 heldAt = rig.send.state().Program->linesTaken();
        rig.runTicks(50);
        QCOMPARE(rig.send.state().Program->linesTaken(), heldAt);

        rig.machineReads = true;
        for (int round = 0; round < 200 && rig.send.state().Transmitting; ++round) {
            rig.received += rig.pty.readAvailable();
            QTest::qWait(15); // the room poll runs in real time
            rig.runTicks(20);
        }
        rig.received += rig.pty.read(1, 200);
        QVERIFY(!rig.send.state().Transmitting);
        QByteArray expected = program;
        expected.replace(0, 1, "%*");
        QCOMPARE(rig.received, expected + "%");
    }

    // A reception that starts while the loop waits before line 7 of 20: line 7 still goes
    // out after its delay, nothing after it, and the logbook says how the send ended.
    void receptionStartStopsAfterCurrentLine()
    {
        SendRig &rig = *m_rig;
        rig.profile.AddName = false;
        computeDerivedValues(rig.profile);
        rig.open();
        QByteArray program("%\r\n");
        for (int i = 2; i <= 20; ++i)
            program += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i) + "\r\n";
        rig.writeProgram(QStringLiteral("LANG.NC"), program);
        QVERIFY(rig.send.prepareSend(QStringLiteral("LANG.NC")));
        rig.runTicks(91 + 6 * 2); // lines 1 to 6 are out, the delay before line 7 runs
        QCOMPARE(rig.arrivals.size(), 6);
        QCOMPARE(rig.send.state().Program->linesTaken(), 7); // line 7 waits for its delay

        rig.send.stopForReception();       // what a reception start does
        rig.send.startPacingCountdown(10); // and its first line restarts the wait
        rig.runTicks(10);
        QCOMPARE(rig.arrivals.size(), 6);
        rig.runTicks(40);
        QCOMPARE(rig.arrivals.size(), 7);
        QCOMPARE(rig.arrivals.last().bytes, QByteArray("N70 G1 X7\r\n"));
        QVERIFY(!rig.send.isRunning());
        QCOMPARE(rig.send.state().Program->linesTaken(), 7);
        QVERIFY(!rig.send.isActive());
        QCOMPARE(rig.progress.last(), 32); // 6 / 19: kept, not reset
        QVERIFY(rig.controlsEnabled);
        QCOMPARE(rig.logbook().mid(1), QStringList({" [T] Zuletzt gesendet: Zeile 7 (N70)",
                                                    " [T] Übertragung abgebrochen: Empfang"}));
        rig.runTicks(100);
        QCOMPARE(rig.arrivals.size(), 7);
        QCOMPARE(rig.logbook().size(), 3);
        // Cut off: the machine has not got the program, and nothing is noted as sent.
        QVERIFY(!SentProgramRecord(SentProgramRecord::fileFor(rig.profile)).lastSent());
    }

    // A reception that began during the start delay: the trigger then does nothing.
    void receptionDuringStartDelayKeepsQueue()
    {
        SendRig &rig = *m_rig;
        rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), WorkedExample);
        QVERIFY(rig.send.prepareSend(QStringLiteral("TEIL.NC")));
        rig.runTicks(50);
        rig.send.stopForReception();
        rig.runTicks(100);
        QVERIFY(rig.received.isEmpty());
        QCOMPARE(rig.send.state().Program->linesTaken(), 0);
        QVERIFY(!rig.send.isActive());
        QCOMPARE(rig.logbook().last(), QStringLiteral(" [T] Übertragung abgebrochen: Empfang"));
    }

    // Closing the window: at most the current line, then the port closes under the loop.
    void portClosedUnderLoopEndsWithReport_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("linesSent");
        QTest::addColumn<QStringList>("logLines"); // the last line sent is named, to go on from there
        const QString closed = QStringLiteral(" [T] Übertragung abgebrochen: Schnittstelle geschlossen");
        QTest::newRow("during the start delay") << 40 << 0 << QStringList{closed};
        QTest::newRow("while sending")
            << 91 + 2 * 2 << 2 << QStringList{" [T] Zuletzt gesendet: Zeile 2", closed};
    }
    void portClosedUnderLoopEndsWithReport()
    {
        QFETCH(int, ticks);
        QFETCH(int, linesSent);
        QFETCH(QStringList, logLines);
        SendRig &rig = *m_rig;
        rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), WorkedExample);
        QVERIFY(rig.send.prepareSend(QStringLiteral("TEIL.NC")));
        rig.runTicks(ticks);
        QCOMPARE(rig.arrivals.size(), linesSent);

        rig.send.haltForClose();
        rig.port.setOpen(false);
        rig.runTicks(50);
        QCOMPARE(rig.arrivals.size(), linesSent);
        QVERIFY(!rig.send.state().Transmitting);
        QVERIFY(!rig.send.isRunning());
        QVERIFY(rig.controlsEnabled);
        QCOMPARE(rig.panels[1], QStringLiteral("Übertragung abgebrochen"));
        QCOMPARE(rig.panels[2], QStringLiteral("Schnittstelle geschlossen"));
        QCOMPARE(rig.logbook().mid(1), logLines);
    }

    // Line delay 0: 50,000 lines go out as fast as the machine reads them, byte for byte,
    // while the tick clock stands still after the start delay.
    void lineDelayZeroAtTheLinePace()
    {
        SendRig &rig = *m_rig;
        rig.profile.LineDelay = 0;
        rig.profile.AddName = false;
        computeDerivedValues(rig.profile);
        rig.open();
        const QByteArray program = numberedProgram(50000);
        rig.writeProgram(QStringLiteral("LANG.NC"), program);
        QVERIFY(rig.send.prepareSend(QStringLiteral("LANG.NC")));
        rig.runTicks(91 + 1);
        const QByteArray expected = "%*" + program.mid(1) + "%";
        rig.received += rig.pty.read(int(expected.size() - rig.received.size()), 60000);
        QCOMPARE(rig.received.size(), expected.size());
        QVERIFY(rig.received == expected);
        rig.runTicks(2);
        QVERIFY(!rig.send.state().Transmitting);
        QCOMPARE(rig.progress.last(), 0);
    }

    // The machine's XOFF holds a send with line delay 0: after the bytes on their way nothing
    // more comes, and the loop waits. XON lets it go on with nothing lost or doubled; a stop
    // while held names the last line the machine got whole.
    void xoffHoldsTheSend_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::newRow("XON resumes") << true;
        QTest::newRow("stop while held") << false;
    }
    void xoffHoldsTheSend()
    {
        QFETCH(bool, resume);
        SendRig &rig = *m_rig;
        rig.profile.LineDelay = 0;
        rig.profile.AddName = false;
        computeDerivedValues(rig.profile);
        rig.port.setSwFlowOptions(SWFlowMode::Transmit);
        rig.open();
        const QByteArray program = numberedProgram(20000);
        rig.writeProgram(QStringLiteral("LANG.NC"), program);
        QVERIFY(rig.send.prepareSend(QStringLiteral("LANG.NC")));
        rig.machineReads = false;
        rig.runTicks(91 + 1);
        rig.received = rig.pty.read(3000);
        QVERIFY(rig.received.size() >= 3000);
        rig.pty.write("\x13");                // XOFF
        rig.received += rig.pty.readFor(300); // what was on its way
        const qsizetype held = rig.received.size();
        QCOMPARE(rig.pty.readFor(300), QByteArray());
        QVERIFY(rig.send.isRunning());
        QVERIFY(rig.port.outputPending() > 0);
        const QByteArray expected = "%*" + program.mid(1) + "%";
        QVERIFY(expected.startsWith(rig.received));

        if (resume) {
            rig.pty.write("\x11"); // XON
            rig.received += rig.pty.read(int(expected.size() - held), 60000);
            QCOMPARE(rig.received.size(), expected.size());
            QVERIFY(rig.received == expected);
            rig.runTicks(2);
            QVERIFY(!rig.send.state().Transmitting);
            QCOMPARE(rig.logbook().last(), QStringLiteral(" [T] Ende der Übertragung"));
            return;
        }
        QVERIFY(rig.send.stop());
        rig.pty.write("\x11"); // nothing is left to come
        rig.received += rig.pty.readFor(200);
        QVERIFY(expected.startsWith(rig.received));
        const QByteArray whole = rig.received.left(rig.received.lastIndexOf('\n') + 1);
        const qsizetype lineNumber = whole.count('\n');
        const QByteArray lastLine = whole.chopped(2).mid(whole.chopped(2).lastIndexOf('\n') + 1);
        QCOMPARE(rig.logbook().mid(1),
                 (QStringList{QStringLiteral(" [T] Zuletzt gesendet: Zeile %1 (%2)")
                                  .arg(lineNumber)
                                  .arg(QString::fromLatin1(lastLine.left(lastLine.indexOf(' ')))),
                              QStringLiteral(" [T] Übertragung abgebrochen: Stopp")}));
    }

    // "Senden ab Zeile": the program's head, then the file's lines from the chosen one on,
    // then the end character.
    void sendFromLine()
    {
        SendRig &rig = *m_rig;
        rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), numberedProgram(6));
        QVERIFY(rig.send.prepareSend(QStringLiteral("TEIL.NC"), 5));
        rig.runTicks(91 + 6 * 2);
        QCOMPARE(rig.received, QByteArray("%*\r\n(TEIL.NC)\r\nN0000004 G1 X1 Y2\r\nN0000005 G1 X1 Y2\r\n"
                                          "N0000006 G1 X1 Y2\r\n%"));
        QCOMPARE(rig.logbook().first(),
                 " [T] " + rig.profile.SourcePath + QDir::separator() + QStringLiteral("TEIL.NC ab Zeile 5"));
    }

    // "Senden ab Satz": the program's head, the header as the operator left it, then the file
    // from the restart line on, byte for byte; the logbook names the block and the header.
    void sendFromBlock()
    {
        SendRig &rig = *m_rig;
        rig.open();
        rig.writeProgram(
            QStringLiteral("WELLE.NC"),
            "%\r\nO0815 (WELLE)\r\nN10 G21 G17 G90 G54\r\nN20 T5 M6 (SCHRUPPEN T1)\r\nN30 S1200 M3\r\n"
            "N40 G0 X0 Y0 M8\r\nN50 G1 Z-2 F300\r\nN60 X10\r\nN70 M30\r\n%\r\n");
        const QString path = rig.profile.SourcePath + QDir::separator() + QStringLiteral("WELLE.NC");
        ProgramRestart restart = findProgramRestartInFile(path, QStringLiteral("N60"));
        QCOMPARE(restart.line, 8);
        restart.header.replace(3, QStringLiteral("M7")); // the operator's change
        rig.send.startRestartCommand(path, restart);
        rig.runTicks(91 + 10 * 2);
        QCOMPARE(rig.received, QByteArray("%*\r\nO0815 (*)\r\nG21 G17 G90 G54\r\nT5 M6\r\nS1200 M3\r\nM7\r\n"
                                          "F300\r\nN60 X10\r\nN70 M30\r\n%"));
        QCOMPARE(rig.logbook().mid(0, 3),
                 (QStringList{
                     " [T] " + path + QStringLiteral(" ab Zeile 8"), " [?] Verzögerung beim Start",
                     " [T] Neustart ab Satz N60 (Zeile 8), Kopf: G21 G17 G90 G54 | T5 M6 | S1200 M3 | M7 | "
                     "F300"}));
    }

    // A send while one runs replaces the queue: the old program stops where it is, the new
    // one starts after its own start delay.
    void sendWhileSendingReplacesQueue()
    {
        SendRig &rig = *m_rig;
        rig.profile.AddName = false;
        computeDerivedValues(rig.profile);
        rig.open();
        rig.writeProgram(QStringLiteral("A.NC"), "%\r\nN1 A\r\nN2 A\r\nN3 A\r\nN4 M30\r\n");
        rig.writeProgram(QStringLiteral("B.NC"), "%\r\nN1 B\r\nN2 M30\r\n");
        QVERIFY(rig.send.prepareSend(QStringLiteral("A.NC")));
        rig.runTicks(91 + 2 * 2);
        QCOMPARE(rig.received, QByteArray("%*\r\nN1 A\r\n"));
        QVERIFY(rig.send.prepareSend(QStringLiteral("B.NC")));
        rig.runTicks(91 + 4 * 2);
        QCOMPARE(rig.received, QByteArray("%*\r\nN1 A\r\n%*\r\nN1 B\r\nN2 M30\r\n%"));
    }

    void failedPreparationsReport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<bool>("transmittingAfter");
        QTest::newRow("file in neither folder")
            << "FEHLT.NC" << true << " [T] Dateiname nicht gefunden"
            << QStringList{"T", "Übertragung", "Dateiname nicht gefunden"} << true;
        QTest::newRow("no start line") << "OHNE.NC" << true << " [T] kein Start-Zeichen gefunden"
                                       << QStringList{"", "kein Start-Zeichen gefunden", ""} << false;
        QTest::newRow("port not open")
            << "TEIL.NC" << false << " [T] Schnittstelle nicht geöffnet"
            << QStringList{"T", "Übertragung", "Schnittstelle nicht geöffnet"} << false;
    }
    void failedPreparationsReport()
    {
        QFETCH(QString, name);
        QFETCH(bool, portOpen);
        QFETCH(QString, logLine);
        QFETCH(QStringList, panels);
        QFETCH(bool, transmittingAfter);
        SendRig &rig = *m_rig;
        if (portOpen)
            rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), WorkedExample);
        rig.writeProgram(QStringLiteral("OHNE.NC"), "N10 G0\r\nN20 M30\r\n");
        rig.send.state().Transmitting = true; // an earlier preparation

        QVERIFY(!rig.send.prepareSend(name));
        QCOMPARE(rig.logbook().first(), logLine);
        QCOMPARE((QStringList{rig.panels[0], rig.panels[1], rig.panels[2]}), panels);
        QCOMPARE(rig.send.state().Transmitting, transmittingAfter);
        QVERIFY(rig.controlsEnabled);
        QCOMPARE(rig.events.last(), QStringLiteral("lock 1"));
    }

    // The user's send command: the order of its reports, and the countdown the status timer
    // shows once a second.
    void sendCommandCountsDown()
    {
        SendRig &rig = *m_rig;
        rig.open();
        rig.writeProgram(QStringLiteral("TEIL.NC"), WorkedExample);
        const QString path = rig.profile.SourcePath + QDir::separator() + QStringLiteral("TEIL.NC");
        QVERIFY(!rig.send.checkSendCommandFile(QString()));
        QCOMPARE(rig.panels[1], QStringLiteral("Dateiname nicht gefunden"));
        QVERIFY(rig.send.checkSendCommandFile(path));

        rig.events.clear();
        rig.send.startSendCommand(QStringLiteral("/anderswo/TEIL.NC")); // sent from the source folder
        QCOMPARE(rig.events.mid(0, 2), (QStringList{"timer on", "lock 0"}));
        QCOMPARE(rig.panels[1], QStringLiteral("Verzögerung beim Start"));
        QCOMPARE(rig.logbook(), (QStringList{" [?] Dateiname nicht gefunden", " [T] " + path,
                                             " [?] Verzögerung beim Start"}));

        QStringList shown;
        for (int second = 0; second < 6; ++second) {
            rig.runTicks(18);
            rig.send.showCountdown();
            shown.append(rig.panels[0]);
        }
        QCOMPARE(shown, (QStringList{"4", "3", "2", "1", "0", "T"}));
        QCOMPARE(rig.events.mid(rig.events.size() - 4),
                 (QStringList{"timer off", "panel0=0", "panel0=T", "panel1=Übertragung"}));
    }

    void progressPosition_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("position");
        QTest::newRow("first") << 0 << 3 << 0;
        QTest::newRow("a third") << 1 << 3 << 33;
        QTest::newRow("two thirds") << 2 << 3 << 67;
        QTest::newRow("last") << 3 << 3 << 100;
        QTest::newRow("half to even down") << 1 << 8 << 12; // 12.5
        QTest::newRow("half to even up") << 3 << 8 << 38;   // 37.5
        QTest::newRow("single line") << 0 << 0 << 100;
        QTest::newRow("long program") << 99999 << 100000 << 100;
    }
    void progressPosition()
    {
        QFETCH(int, index);
        QFETCH(int, last);
        QFETCH(int, position);
        QCOMPARE(Transmission::progressPosition(index, last), position);
    }
};

QTEST_GUILESS_MAIN(TestTransmission)
#include "tst_Transmission.moc"
