#include "PortReceptionWiring.h"
#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "transfer/SerialPort.h"
#include "transfer/Reception.h"
#include "transfer/TickClock.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

const QDateTime Moment(QDate(2024, 12, 14), QTime(10, 58, 3));

// The receive path on the real serial component, wired as the main window wires it: the
// availability event reads every announced character, each data trigger reads its one
// character, and the receive countdown is a timer trigger of the port.
class PortReception : public ReceptionHost
{
public:
    PortReception(SerialPort &port, const MachineProfile &profile) : Port(port), Receiver(profile, *this)
    {
        Receiver.setClock([] { return Moment; });
        const PortReceptionTriggers triggers =
            WirePortToReception(Port, Receiver, profile.StartChar, &ReadCount);
        NulTrigger = triggers.Nul;
        CrTrigger = triggers.Cr;
        LfTrigger = triggers.Lf;
        StartCharTrigger = triggers.StartChar;
        ReceiveTrigger = triggers.Receive;
    }

    void showStatus(StatusPanel, const QString &) override {}
    void armReceiveCountdown(int ticks) override
    {
        Port.armTimerTrigger(ReceiveTrigger, ticks, true);
        ++Arms;
    }
    void stopTransmission() override {}
    void restartPacingCountdown(int) override {}
    void setSendEnabled(bool) override {}
    void setSendControlsEnabled(bool) override { ++Ends; }
    void answerRequest(const QString &fileName) override { Requested << fileName; }
    void lockMachineChoice(bool) override {}

    SerialPort &Port;
    Reception Receiver;
    SerialPort::TriggerHandle NulTrigger = 0, CrTrigger = 0, LfTrigger = 0, StartCharTrigger = 0,
                            ReceiveTrigger = 0;
    qint64 ReadCount = 0; // characters the wiring has read from the port
    int Arms = 0;
    int Ends = 0;
    QStringList Requested;
};

// A program of `lines` lines with varied line ends, comments, "%" in text and code page
// 1252 characters.
QByteArray MixedProgram(int lines)
{
    QRandomGenerator random(4711);
    QByteArray bytes = QByteArray(5, '\0') + "%\r\nO1234 (WELLE 2)\r\n";
    for (int i = 0; i < lines; ++i) {
        bytes += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(random.bounded(1000));
        if (random.bounded(7) == 0)
            bytes += " (50% VORSCHUB \xC4\x80\xFF)";
        bytes += random.bounded(5) == 0 ? QByteArray("\n") : QByteArray("\r\n");
    }
    return bytes + "M30\r\n%" + QByteArray(5, '\0');
}

} // namespace

class TestReceptionOverPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<VirtualTickClock> clock;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<PortReception> link;
    MachineProfile profile;

    // Writes one byte at a time, each only after the program has read the one before, so
    // that every byte arrives on its own.
    void WriteSingly(const QByteArray &bytes)
    {
        QDeadlineTimer deadline(30000);
        for (const char c : bytes) {
            const qint64 target = link->ReadCount + 1;
            pty->write(QByteArray(1, c));
            while (link->ReadCount < target && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
    }

    // Lets the component read until the reception has seen `arms` countdown arms.
    bool WaitForArms(int arms)
    {
        return QTest::qWaitFor([&] { return link->Arms >= arms; }, 10000);
    }

    // Opens the port and wires the receive path with the settings of `profile`.
    void OpenPort()
    {
        link.reset();
        port.reset();
        port = std::make_unique<SerialPort>(*clock);
        port->setComNumber(1);
        port->setBaud(9600);
        port->setDataBits(8);
        port->setParity(ParityKind::None);
        port->setHwFlowOptions(0);
        port->setOpen(true);
        link = std::make_unique<PortReception>(*port, profile);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        setProfileDefaults(profile, QStringLiteral("FRAES1"));
        computeDerivedValues(profile);
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->isValid());
        pty->mapToComPort(1);
        clock = std::make_unique<VirtualTickClock>(1000);
        OpenPort();
        QVERIFY(port->isOpen());
    }

    void cleanup()
    {
        link.reset();
        port.reset();
        clock.reset();
        pty.reset();
        env.reset();
    }

    void workedExampleEndsTenSecondsAfterTheLastNul_data()
    {
        QTest::addColumn<bool>("singly");
        QTest::newRow("one chunk") << false;
        QTest::newRow("byte by byte") << true;
    }

    void workedExampleEndsTenSecondsAfterTheLastNul()
    {
        QFETCH(bool, singly);
        const QByteArray bytes =
            QByteArray(20, '\0') + "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n%" + QByteArray(20, '\0');
        if (singly)
            WriteSingly(bytes);
        else
            pty->write(bytes);
        // Two data lines, the end line and 20 trailing NULs arm the countdown.
        QVERIFY(WaitForArms(23));
        QCOMPARE(link->Receiver.state().LineBuffer, QStringLiteral("%"));
        clock->advance(181);
        QCoreApplication::processEvents();
        QVERIFY(link->Receiver.state().Receiving);
        clock->advance(1);
        QTRY_VERIFY(!link->Receiver.state().Receiving);
        QCOMPARE(ReadFile(profile.SourcePath + "/WELLE2"),
                 QByteArray("{---------------  14.12.24 10:58:03  ---------------}\r\n"
                            "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n"));
    }

    void chunksAndSingleBytesStoreTheSameLines()
    {
        const QByteArray program = MixedProgram(300);
        QByteArray stored[2];
        for (int pass = 0; pass < 2; ++pass) {
            const int armsBefore = link->Arms;
            if (pass == 0)
                pty->write(program);
            else
                WriteSingly(program);
            // 301 data lines, the end line and five NULs.
            QVERIFY(WaitForArms(armsBefore + 307));
            clock->advance(secondsToTicks(profile.ExitDelay));
            QTRY_VERIFY(!link->Receiver.state().Receiving);
            stored[pass] = ReadFile(profile.SourcePath + "/WELLE2");
        }
        QCOMPARE(stored[1], stored[0]);
        QByteArray expected = program.mid(5, program.size() - 11); // NULs and the closing "%" go
        expected.replace("\r\n", "\n").replace("\n", "\r\n");
        QCOMPARE(stored[0], "{---------------  14.12.24 10:58:03  ---------------}\r\n" + expected);
    }

    // A start text of several characters begins the first line whole, as the machine sent
    // it, however its characters arrive.
    void startTextOfSeveralCharacters_data()
    {
        QTest::addColumn<QString>("startChar");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("singly");
        QTest::addColumn<QStringList>("lines");
        const QByteArray percent = "x%\r\n%%\r\n(WELLE)\r\nN10 X0\r\n";
        const QStringList percentLines = {"%%", "(WELLE)", "N10 X0"};
        QTest::newRow("two characters") << "%%" << percent << false << percentLines;
        QTest::newRow("two characters, byte by byte") << "%%" << percent << true << percentLines;
        const QByteArray word = "STAR\r\nxxstart O1 (WELLE)\r\nN10 X0\r\n";
        const QStringList wordLines = {"start O1 (WELLE)", "N10 X0"};
        QTest::newRow("word in other case") << "START" << word << false << wordLines;
        QTest::newRow("word in other case, byte by byte") << "START" << word << true << wordLines;
    }

    void startTextOfSeveralCharacters()
    {
        QFETCH(QString, startChar);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, singly);
        QFETCH(QStringList, lines);
        profile.StartChar = startChar;
        OpenPort();
        QVERIFY(port->isOpen());
        if (singly)
            WriteSingly(bytes);
        else
            pty->write(bytes);
        QTRY_COMPARE(link->Receiver.state().ReceivedLines.lines().mid(1), lines);
    }

    void requestOverThePort()
    {
        pty->write(QByteArray("%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%\0\0", 33));
        QVERIFY(WaitForArms(5));
        clock->advance(secondsToTicks(profile.StopDelay));
        QTRY_COMPARE(link->Requested, QStringList({"4711.NC2"}));
        QCOMPARE(QDir(profile.SourcePath).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestReceptionOverPort)
#include "tst_ReceptionOverPort.moc"
