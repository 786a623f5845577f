#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "transfer/Reception.h"
#include "transfer/TickClock.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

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

// The receive path of the real transfer session over a pseudo-terminal, byte for byte: the
// port's input handlers feed the reception, the receive countdown is a timer trigger of the
// port, and the program lands in the machine's folder.
class TestReceptionOverPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<SessionOnTerminal> rig;

    const ReceptionState &state() const { return rig->session->reception(); }

    // The machine sends `bytes` whole, or one byte at a time, each only after the program has
    // read the one before, so that every byte arrives on its own.
    void Write(const QByteArray &bytes, bool singly)
    {
        if (!singly) {
            QVERIFY(rig->deliver(bytes));
            return;
        }
        for (const char c : bytes)
            QVERIFY(rig->deliver(QByteArray(1, c)));
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        rig = std::make_unique<SessionOnTerminal>();
        QVERIFY(rig->terminal.isValid());
        QVERIFY(rig->start());
    }

    void cleanup()
    {
        rig.reset();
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
        Write(bytes, singly);
        QCOMPARE(state().LineBuffer, QStringLiteral("%"));
        // The last NUL restarted the countdown of ten seconds (182 ticks).
        rig->clock.advance(181);
        QCoreApplication::processEvents();
        QVERIFY(state().Receiving);
        rig->clock.advance(1);
        QTRY_VERIFY(!state().Receiving);
        const QByteArray stored = ReadFile(rig->profile.SourcePath + "/WELLE2");
        QVERIFY(stored.startsWith("{---------------  "));
        QCOMPARE(stored.mid(stored.indexOf('\n') + 1),
                 QByteArray("%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\nM30\r\n"));
    }

    void chunksAndSingleBytesStoreTheSameLines()
    {
        const QByteArray program = MixedProgram(300);
        QByteArray stored[2];
        for (int pass = 0; pass < 2; ++pass) {
            Write(program, pass == 1);
            rig->clock.advance(secondsToTicks(rig->profile.ExitDelay));
            QTRY_VERIFY(!state().Receiving);
            const QByteArray file = ReadFile(rig->profile.SourcePath + "/WELLE2");
            stored[pass] = file.mid(file.indexOf('\n') + 1); // without the header line
        }
        QCOMPARE(stored[1], stored[0]);
        QByteArray expected = program.mid(5, program.size() - 11); // NULs and the closing "%" go
        expected.replace("\r\n", "\n").replace("\n", "\r\n");
        QCOMPARE(stored[0], expected);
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
        rig->profile.StartChar = startChar;
        rig->session->startCharChanged();
        Write(bytes, singly);
        QTRY_COMPARE(state().ReceivedLines.lines().mid(1), lines);
    }

    // A request is answered on the same line with the program it names, from the group
    // folder, and nothing is stored.
    void requestOverThePort()
    {
        WriteFile(rig->profile.GroupPath + "/4711.NC2",
                  "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
        Write(QByteArray("%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%\0\0", 33), false);
        rig->clock.advance(secondsToTicks(rig->profile.StopDelay));
        QTRY_VERIFY(!state().Receiving);
        QByteArray sent;
        QVERIFY(QTest::qWaitFor(
            [&] {
                rig->clock.advance(1);
                sent += rig->terminal.readAvailable();
                return sent.contains("N20 M30\r\n");
            },
            20000));
        QVERIFY2(sent.contains("O0815 ") && sent.contains("N10 G0 X0 Y0\r\nN20 M30\r\n"), sent.constData());
        QCOMPARE(QDir(rig->profile.SourcePath).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestReceptionOverPort)
#include "tst_ReceptionOverPort.moc"
