#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "transfer/Reception.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"
#include "versions/ProgramVersions.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <QtTest>
#include <bit>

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
        // One byte per read, as fast as the session takes them: the port's rest after a small
        // read would make that 40 ms a byte.
        SerialPort &port = rig->session->port();
        port.setReadRestMs(0);
        const auto restore = qScopeGuard([&] { port.setReadRestMs(SerialPort::DefaultReadRestMs); });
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

    // A program that comes back changed replaces the stored one: what it replaced is kept as a
    // version, and the logbook says what changed against it and where the version lies.
    void receptionReplacingAProgramSaysWhatChanged()
    {
        const QString program = rig->profile.SourcePath + "/WELLE2";
        WriteFile(program,
                  "{---------------  01.12.2026 08:00:00  ---------------}\r\n%\r\nO1234 (WELLE2)\r\n"
                  "N10 G0 X0 Y0\r\nN20 G1 X50 F200\r\nN30 G1 Y20\r\nN40 G1 X0\r\nN50 M30\r\n");
        Write(QByteArray(5, '\0') +
                  "%\r\nO1234 (WELLE2)\r\nN10 G0 X0 Y0\r\nN20 G1 X50 F350\r\nN30 G1 Y25\r\nN35 G1 X25\r\n"
                  "N40 G1 X0\r\nN50 M30\r\n%" +
                  QByteArray(5, '\0'),
              false);
        rig->clock.advance(secondsToTicks(rig->profile.ExitDelay));
        QTRY_VERIFY(!state().Receiving);
        QVERIFY(ReadFile(program).contains("N20 G1 X50 F350"));
        const QList<ProgramVersions::Version> versions = ProgramVersions::list(program);
        QCOMPARE(versions.size(), 1);
        QVERIFY(ReadFile(versions.first().Path).contains("N20 G1 X50 F200"));
        const QStringList log = LogbookTexts();
        QCOMPARE(log.filter(" [R] ersetzt"),
                 QStringList{" [R] ersetzt WELLE2: 2 Sätze geändert, 1 neu, Vorversion " +
                             QDir::toNativeSeparators(versions.first().Path)});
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

    // The lines of the logbook, without their time stamps.
    QStringList LogbookTexts() const
    {
        QStringList texts;
        for (const QString &line : Cp1252::decode(ReadFile(rig->profile.LogbookFile))
                                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts << line.mid(17);
        return texts;
    }

    // Lets the reception end: the end-wait or the break delay runs down.
    void EndReception()
    {
        rig->clock.advance(secondsToTicks(rig->profile.BreakDelay) + 1);
        QTRY_VERIFY(!state().Receiving);
    }

    // The stored program without its header line.
    QByteArray Stored(const QString &name) const
    {
        const QByteArray file = ReadFile(rig->profile.SourcePath + "/" + name);
        return file.mid(file.indexOf('\n') + 1);
    }

    // A machine whose line ends are not those of the profile: every block arrives, stored
    // with Cr Lf, and the logbook names the setting once; a line longer than any buffer
    // is stored whole, split but never shortened.
    void lineEndsOfTheOtherKind_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("longLine");
        QTest::addColumn<QString>("logged");
        const QString crNotLf =
            "Die Maschine beendet Zeilen mit Cr, eingestellt ist Lf – Transfer Konfiguration anpassen";
        const QString lfNotCr =
            "Die Maschine beendet Zeilen mit Lf, eingestellt ist Cr – Transfer Konfiguration anpassen";
        QTest::newRow("Cr against Lf, 8000 blocks") << "Lf" << QByteArray("\r") << 8000 << 0 << crNotLf;
        QTest::newRow("Lf against Cr, 8000 blocks") << "Cr" << QByteArray("\n") << 8000 << 0 << lfNotCr;
        QTest::newRow("Cr Lf against Cr") << "Cr" << QByteArray("\r\n") << 100 << 0 << QString();
        QTest::newRow("Cr Lf against Lf") << "Lf" << QByteArray("\r\n") << 100 << 0 << QString();
        QTest::newRow("Cr against Lf, a line of 1 MB") << "Lf" << QByteArray("\r") << 10 << 1 << crNotLf;
        QTest::newRow("Lf, a line of 1 MB") << "Lf" << QByteArray("\n") << 10 << 1 << QString();
    }

    void lineEndsOfTheOtherKind()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, blocks);
        QFETCH(int, longLine);
        QFETCH(QString, logged);
        rig->profile.RcvEndOfLine = setting;
        computeDerivedValues(rig->profile);

        QByteArray body = "O1234 (FLANSCH)" + lineEnd;
        QByteArray expected = "%\r\nO1234 (FLANSCH)\r\n";
        for (int i = 1; i <= blocks; ++i) {
            QByteArray block =
                "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i % 977) + " Y-3.5";
            if (longLine && i == blocks / 2)
                block += " (" + QByteArray(1024 * 1024, 'A') + ")";
            body += block + lineEnd;
            expected += block + "\r\n";
        }
        QSignalSpy hints(rig->session.get(), &TransferSession::lineHintFound);
        QVERIFY(rig->deliver("%" + lineEnd + body + "M30" + lineEnd + "%" + QByteArray(10, '\0')));
        expected += "M30\r\n";
        EndReception();

        QByteArray stored = Stored("FLANSCH");
        if (longLine)
            stored.replace("A\r\nA", "AA"); // the 1 MB line is kept in pieces
        QCOMPARE(stored.size(), expected.size());
        QVERIFY(stored == expected);
        QCOMPARE(LogbookTexts().filter("beendet Zeilen"),
                 logged.isEmpty() ? QStringList() : QStringList{" [R] " + logged});
        // The same finding for whoever watches the line.
        QCOMPARE(hints.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QCOMPARE(hints.at(0).at(0).toString(), logged);
    }

    // Characters that form no start text: one logbook line once the line is quiet for 2 s,
    // naming the parity when every byte fits seven bits with parity.
    void strayCharactersAreNamed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");
        const auto withParity = [](const QByteArray &text, bool even) {
            QByteArray bytes;
            for (const char c : text) {
                const bool odd = std::popcount(unsigned(uchar(c))) % 2 != 0;
                bytes += char(uchar(c) | ((odd == even) ? 0x80 : 0));
            }
            return bytes;
        };
        // With odd parity "%" would come through as itself and start a reception.
        const QByteArray program = "O1234 (WELLE)\r\nN10 G0 X0 Y0\r\nM30\r\n";
        QTest::newRow("7 data bits, even parity") << withParity(program, true)
                                                  << "Empfangene Zeichen passen zu 7 Datenbits, Parität "
                                                     "gerade (eingestellt: 8 Datenbits, keine Parität) – "
                                                     "Schnittstelle einstellen";
        QTest::newRow("7 data bits, odd parity") << withParity(program, false)
                                                 << "Empfangene Zeichen passen zu 7 Datenbits, Parität "
                                                    "ungerade (eingestellt: 8 Datenbits, keine Parität) – "
                                                    "Schnittstelle einstellen";
        QTest::newRow("noise")
            << QByteArray("\xF3\x12\x9A\x55\x01\xFE\x33\x80\x7A\xC1\x0F\x44\xEE\x21\x99\x08\x77")
            << "17 Zeichen ohne Startzeichen empfangen – Baudrate, Parität und Startzeichen prüfen";
        QTest::newRow("a short burst says nothing") << QByteArray("\xF3\x12\x9A\x55") << QString();
        QTest::newRow("XOFF while XON/XOFF is off")
            << QByteArray("\x13")
            << "Die Maschine sendet XOFF, Protokoll XON/XOFF ist aus – Schnittstelle einstellen";
        QTest::newRow("a trailer of NULs says nothing") << QByteArray(40, '\0') << QString();
    }

    void strayCharactersAreNamed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        rig->profile.Databits = 8;
        rig->session->applyNewLineSettings();
        rig->session->checkPortNow();
        QVERIFY(rig->session->port().isOpen());
        QVERIFY(rig->deliver(bytes));
        rig->clock.advance(Reception::QuietTicks - 1);
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(rig->profile.LogbookFile));
        rig->clock.advance(1);
        if (logged.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(!QFile::exists(rig->profile.LogbookFile));
            return;
        }
        QTRY_COMPARE(LogbookTexts(), QStringList{" [R] " + logged});
        QVERIFY(!state().Receiving);
        QCOMPARE(rig->session->statusText(StatusPanel::Detail), logged);
    }

    // A head slower than the break delay («%», the NC name, then the program) is one
    // reception; the last block without line end before the closing start character is
    // part of the program.
    void slowHeadAndLastBlockWithoutLineEnd()
    {
        const int breakTicks = secondsToTicks(rig->profile.BreakDelay);
        QVERIFY(rig->deliver("%\r\n"));
        rig->clock.advance(breakTicks - 10);
        QVERIFY(rig->deliver("O0001"));
        rig->clock.advance(breakTicks - 10);
        QVERIFY(rig->deliver(" (LANGSAM)\r\n"));
        rig->clock.advance(breakTicks - 10);
        QCoreApplication::processEvents();
        QVERIFY(state().Receiving);
        QVERIFY(rig->deliver("N10 G0 X0\r\nN20 M30%"));
        EndReception();
        QCOMPARE(Stored("LANGSAM"), QByteArray("%\r\nO0001 (LANGSAM)\r\nN10 G0 X0\r\nN20 M30\r\n"));
        QCOMPARE(LogbookTexts().mid(1),
                 QStringList({" [R]   ...  LANGSAM",
                              " [R] Gespeichert als " + rig->profile.SourcePath + "/LANGSAM (4 Zeilen)"}));
    }

    // A request never sends a file whose real path lies outside the two folders, and the
    // logbook names where it looked; a request with an empty group folder does not look in
    // the file-system root.
    void requestStaysInsideTheFolders_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("sent");
        QTest::newRow("file in the folder") << "file" << true;
        QTest::newRow("link inside the folder") << "inner link" << true;
        QTest::newRow("link out of the folder") << "outer link" << false;
        QTest::newRow("empty folders, file in the root's place") << "empty folders" << false;
    }

    void requestStaysInsideTheFolders()
    {
        QFETCH(QString, setUp);
        QFETCH(bool, sent);
        const QByteArray program = "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n";
        const QString source = rig->profile.SourcePath;
        if (setUp == "file") {
            WriteFile(source + "/WELLE", program);
        } else if (setUp == "inner link") {
            WriteFile(source + "/echt", program);
            QVERIFY(QFile::link(source + "/echt", source + "/WELLE"));
        } else if (setUp == "outer link") {
            QDir().mkpath(env->path("geheim"));
            WriteFile(env->path("geheim/WELLE"), program);
            QVERIFY(QFile::link(env->path("geheim/WELLE"), source + "/WELLE"));
        } else {
            rig->profile.SourcePath.clear();
            rig->profile.GroupPath.clear();
        }
        QVERIFY(rig->deliver(QByteArray("%100\r\n(WELLE)\r\nM30\r\n%\0\0", 23)));
        rig->clock.advance(secondsToTicks(rig->profile.StopDelay));
        QTRY_VERIFY(!state().Receiving);
        QByteArray received;
        for (int i = 0; i < 200 && !received.contains("N20 M30\r\n"); ++i) {
            rig->clock.advance(1);
            QTest::qWait(2);
            received += rig->terminal.readAvailable();
        }
        QCOMPARE(received.contains("N20 M30\r\n"), sent);
        if (!sent)
            QVERIFY(LogbookTexts().contains(" [T] Dateiname nicht gefunden"));
        if (setUp == "outer link")
            QVERIFY(LogbookTexts().contains(" [T] Gesucht: " + source + "/WELLE, " + rig->profile.GroupPath +
                                            "/WELLE"));
    }

    // Storing never writes through a link that leads out of the source folder, or nowhere:
    // the program is kept in the logbook folder instead, and the link's target stays as it was.
    void storingNeverWritesThroughALinkOutOfTheFolder_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file outside") << false;
        QTest::newRow("dangling link") << true;
    }

    void storingNeverWritesThroughALinkOutOfTheFolder()
    {
        QFETCH(bool, dangling);
        const QString outside = env->path("anderswo/WELLE");
        QDir().mkpath(env->path("anderswo"));
        if (!dangling)
            WriteFile(outside, "ALT\r\n");
        QVERIFY(QFile::link(outside, rig->profile.SourcePath + "/WELLE"));
        QVERIFY(rig->deliver("%\r\n(WELLE)\r\nN10 X0\r\nM30\r\n%"));
        EndReception();
        QCOMPARE(QFile::exists(outside), !dangling);
        if (!dangling)
            QCOMPARE(ReadFile(outside), QByteArray("ALT\r\n"));
        const QByteArray kept = ReadFile(rig->profile.LogPath + "/WELLE");
        QVERIFY(kept.endsWith("%\r\n(WELLE)\r\nN10 X0\r\nM30\r\n"));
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
