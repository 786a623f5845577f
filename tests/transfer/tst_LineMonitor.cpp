#include "transfer/LineMonitor.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Direction = LineMonitor::Direction;
using Format = LineMonitor::Format;

// One piece of a byte stream: who sent it, when (ms), and the bytes.
struct Piece
{
    Direction direction;
    qint64 time;
    QByteArray bytes;
};
Q_DECLARE_METATYPE(QList<Piece>)

namespace {

// Feeds the pieces to the monitor with the clock set to each piece's time; the clock stays
// at the last one.
void feed(LineMonitor &monitor, qint64 &now, const QList<Piece> &pieces)
{
    for (const Piece &piece : pieces) {
        now = piece.time;
        if (piece.direction == Direction::In)
            monitor.recordReceived(piece.bytes);
        else
            monitor.recordSent(piece.bytes);
    }
}

// The held lines as "<text" / ">text" with their times.
QStringList shown(const LineMonitor &monitor, Format format)
{
    QStringList lines;
    for (const LineMonitor::Line &line : monitor.lines())
        lines.append(QString::number(line.time) + (line.direction == Direction::In ? u'<' : u'>') +
                     LineMonitor::render(monitor.bytes(line), format));
    return lines;
}

} // namespace

class TestLineMonitor : public QObject
{
    Q_OBJECT
private slots:
    void marks_data();
    void marks();
    void streams_data();
    void streams();
    void xoffHoldsUntilXon();
    void otherFlowCharactersCount();
    void longLineWithoutLineFeedIsBroken();
    void modemLinesCountTheirLowTime();
    void hints_data();
    void hints();
    void boundDropsOldestLinesButKeepsCounting();
    void clearForgetsLinesAndCounters();
    void savesRawBytesAndTranscript();
};

void TestLineMonitor::marks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("plain") << QByteArray("N10 G0") << "N10 G0"
                           << "4E 31 30 20 47 30";
    QTest::newRow("line end") << QByteArray("%\r\n") << "%⟨CR⟩⟨LF⟩"
                              << "25 0D 0A";
    QTest::newRow("leader") << QByteArray(3, '\0') << "⟨NUL⟩⟨NUL⟩⟨NUL⟩"
                            << "00 00 00";
    QTest::newRow("flow") << QByteArray("\x11\x12\x13\x14") << "⟨XON⟩⟨DC2⟩⟨XOFF⟩⟨DC4⟩"
                          << "11 12 13 14";
    QTest::newRow("escape, tab, delete") << QByteArray("\x1b\t\x7f") << "⟨ESC⟩⟨TAB⟩⟨DEL⟩"
                                         << "1B 09 7F";
    QTest::newRow("high bytes") << QByteArray("\x80\x9f\xa0\xc4\xff") << "⟨80⟩⟨9F⟩⟨A0⟩Äÿ"
                                << "80 9F A0 C4 FF";
    QTest::newRow("parity bit set on ASCII") << QByteArray("\xb0\x8d\x0a") << "°⟨8D⟩⟨LF⟩"
                                             << "B0 8D 0A";
}

void TestLineMonitor::marks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(LineMonitor::render(bytes, Format::Text), text);
    QCOMPARE(LineMonitor::render(bytes, Format::Hex), hex);
}

void TestLineMonitor::streams_data()
{
    QTest::addColumn<QList<Piece>>("pieces");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qint64>("in");
    QTest::addColumn<qint64>("out");

    QTest::newRow("one line in one chunk") << QList<Piece>{{Direction::In, 100, "N10 X0\r\n"}}
                                           << QStringList{"100<N10 X0⟨CR⟩⟨LF⟩"} << 8LL << 0LL;
    QTest::newRow("a line over chunks keeps its first time")
        << QList<Piece>{{Direction::In, 100, "N1"},
                        {Direction::In, 150, "0\r"},
                        {Direction::In, 170, "\nM30\r\n"}}
        << QStringList{"100<N10⟨CR⟩⟨LF⟩", "170<M30⟨CR⟩⟨LF⟩"} << 10LL << 0LL;
    QTest::newRow("several lines in one chunk") << QList<Piece>{{Direction::Out, 5, "%\nO1\nM30"}}
                                                << QStringList{"5>%⟨LF⟩", "5>O1⟨LF⟩", "5>M30"} << 0LL << 8LL;
    QTest::newRow("a change of direction ends the line")
        << QList<Piece>{{Direction::Out, 1, "N10"},
                        {Direction::In, 2, "\x13"},
                        {Direction::Out, 3, " X1\r\n"}}
        << QStringList{"1>N10", "2<⟨XOFF⟩", "3> X1⟨CR⟩⟨LF⟩"} << 1LL << 8LL;
    QTest::newRow("empty chunks count nothing")
        << QList<Piece>{{Direction::In, 1, ""}, {Direction::Out, 2, ""}} << QStringList{} << 0LL << 0LL;
}

void TestLineMonitor::streams()
{
    QFETCH(QList<Piece>, pieces);
    QFETCH(QStringList, lines);
    QFETCH(qint64, in);
    QFETCH(qint64, out);
    LineMonitor monitor;
    qint64 now = 0;
    monitor.setClock([&now] { return now; });
    QSignalSpy changed(&monitor, &LineMonitor::changed);
    feed(monitor, now, pieces);
    QCOMPARE(shown(monitor, Format::Text), lines);
    QCOMPARE(monitor.bytesIn(), in);
    QCOMPARE(monitor.bytesOut(), out);
    QCOMPARE(changed.size(),
             std::count_if(pieces.begin(), pieces.end(), [](const Piece &p) { return !p.bytes.isEmpty(); }));
    QByteArray inBytes, outBytes;
    for (const Piece &piece : pieces)
        (piece.direction == Direction::In ? inBytes : outBytes) += piece.bytes;
    QCOMPARE(monitor.rawBytes(Direction::In), inBytes);
    QCOMPARE(monitor.rawBytes(Direction::Out), outBytes);
}

void TestLineMonitor::xoffHoldsUntilXon()
{
    LineMonitor monitor;
    qint64 now = 0;
    monitor.setClock([&now] { return now; });
    feed(monitor, now,
         {{Direction::Out, 0, "N10\r\n"},
          {Direction::In, 1000, "\x13"},
          {Direction::In, 1500, "\x13"}, // a repeated XOFF does not restart the hold
          {Direction::In, 3000, "\x11"},
          {Direction::In, 4000, "\x11"},  // an XON without a hold holds nothing
          {Direction::Out, 5000, "\x13"}, // our own XOFF is not the machine's
          {Direction::In, 6000, "ab\x13"}});
    QCOMPARE(monitor.xoffReceived(), 3);
    QVERIFY(monitor.isHeldByXoff());
    now = 6500;
    QCOMPARE(monitor.xoffHeldMilliseconds(), 2000 + 500);
    feed(monitor, now, {{Direction::In, 7000, "\x11"}});
    QVERIFY(!monitor.isHeldByXoff());
    now = 9000;
    QCOMPARE(monitor.xoffHeldMilliseconds(), 3000);
}

void TestLineMonitor::otherFlowCharactersCount()
{
    LineMonitor monitor;
    qint64 now = 0;
    monitor.setClock([&now] { return now; });
    monitor.setFlowCharacters('Q', 'S');
    feed(monitor, now, {{Direction::In, 0, "\x13S"}, {Direction::In, 40, "Q"}});
    QCOMPARE(monitor.xoffReceived(), 1);
    QCOMPARE(monitor.xoffHeldMilliseconds(), 40);
}

void TestLineMonitor::longLineWithoutLineFeedIsBroken()
{
    LineMonitor monitor;
    monitor.recordReceived(QByteArray(LineMonitor::MaxLineBytes * 2 + 3, 'A'));
    QCOMPARE(monitor.lines().size(), size_t(3));
    QCOMPARE(monitor.lines()[0].length, LineMonitor::MaxLineBytes);
    QVERIFY(monitor.lines()[1].complete);
    QCOMPARE(monitor.lines()[2].length, 3);
    QVERIFY(!monitor.lines()[2].complete);
}

void TestLineMonitor::modemLinesCountTheirLowTime()
{
    LineMonitor monitor;
    qint64 now = 0;
    monitor.setClock([&now] { return now; });
    const auto both = QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal;
    monitor.recordModemLines(both);
    now = 100;
    monitor.recordModemLines(QSerialPort::DataSetReadySignal); // CTS drops
    now = 600;
    monitor.recordModemLines(QSerialPort::NoSignal); // DSR drops too
    QCOMPARE(monitor.ctsLowForMilliseconds(), 500);
    now = 1000;
    monitor.recordModemLines(both);
    QCOMPARE(monitor.ctsLowMilliseconds(), 900);
    QCOMPARE(monitor.dsrLowMilliseconds(), 400);
    QCOMPARE(monitor.ctsLowForMilliseconds(), 0);
    now = 1200;
    monitor.recordModemLines(QSerialPort::DataSetReadySignal);
    now = 1500;
    QCOMPARE(monitor.ctsLowMilliseconds(), 1200); // the running spell counts
}

void TestLineMonitor::hints_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<qint64>("ctsLowFor");
    QTest::addColumn<bool>("softwareHandshake");
    QTest::addColumn<bool>("ctsRequired");
    QTest::addColumn<QStringList>("hints");
    const QString xoff = QStringLiteral("Die Maschine sendet XOFF, Protokoll XON/XOFF ist aus");
    const QString cts = QStringLiteral("Die Maschine hält CTS seit 4 s aus, Protokoll RTS/CTS ist an");
    QTest::newRow("quiet line") << QByteArray("N10\r\n") << 0LL << false << true << QStringList{};
    QTest::newRow("XOFF, handshake off") << QByteArray("\x13") << 0LL << false << false << QStringList{xoff};
    QTest::newRow("XOFF, handshake on") << QByteArray("\x13") << 0LL << true << false << QStringList{};
    QTest::newRow("CTS low briefly") << QByteArray() << 3000LL << false << true << QStringList{};
    QTest::newRow("CTS low long, RTS/CTS on") << QByteArray() << 4200LL << false << true << QStringList{cts};
    QTest::newRow("CTS low long, RTS/CTS off") << QByteArray() << 4200LL << false << false << QStringList{};
    QTest::newRow("both") << QByteArray("\x13") << 4000LL << false << true << QStringList{xoff, cts};
}

void TestLineMonitor::hints()
{
    QFETCH(QByteArray, received);
    QFETCH(qint64, ctsLowFor);
    QFETCH(bool, softwareHandshake);
    QFETCH(bool, ctsRequired);
    QFETCH(QStringList, hints);
    LineMonitor monitor;
    qint64 now = 0;
    monitor.setClock([&now] { return now; });
    monitor.recordModemLines(ctsLowFor > 0 ? QSerialPort::NoSignal : QSerialPort::ClearToSendSignal);
    monitor.recordReceived(received);
    now = ctsLowFor;
    QCOMPARE(monitor.hints(softwareHandshake, ctsRequired), hints);
}

void TestLineMonitor::boundDropsOldestLinesButKeepsCounting()
{
    const qint64 capacity = 64 * 1024;
    LineMonitor monitor(capacity);
    QByteArray all;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray line = "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i % 97) + "\r\n";
        all += line;
        monitor.recordReceived(line);
        QVERIFY(monitor.heldBytes() <= capacity);
    }
    QCOMPARE(monitor.bytesIn(), qint64(all.size()));
    QVERIFY(monitor.droppedBytes() > 0);
    const QByteArray kept = monitor.rawBytes(Direction::In);
    QCOMPARE(monitor.droppedBytes() + kept.size(), qint64(all.size()));
    // What is held is the newest part, whole lines, unchanged.
    QVERIFY(all.endsWith(kept));
    QVERIFY(kept.startsWith('N'));
    QCOMPARE(monitor.firstLineNumber() + qint64(monitor.lines().size()), 20000);
}

void TestLineMonitor::clearForgetsLinesAndCounters()
{
    LineMonitor monitor;
    monitor.recordReceived("\x13N1\n");
    monitor.recordSent("x");
    monitor.clear();
    QVERIFY(monitor.lines().empty());
    QCOMPARE(monitor.firstLineNumber(), 2);
    QCOMPARE(monitor.bytesIn(), 0);
    QCOMPARE(monitor.bytesOut(), 0);
    QCOMPARE(monitor.xoffReceived(), 0);
    QVERIFY(!monitor.isHeldByXoff());
}

void TestLineMonitor::savesRawBytesAndTranscript()
{
    QTemporaryDir dir;
    LineMonitor monitor;
    const qint64 time = QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
    monitor.setClock([time] { return time; });
    monitor.recordReceived(QByteArray("\0%\r\n", 4));
    monitor.recordSent("\x11");
    QString error;
    QVERIFY(monitor.saveRaw(dir.filePath("in.bin"), Direction::In, &error));
    QFile in(dir.filePath("in.bin"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("\0%\r\n", 4));
    QVERIFY(monitor.saveTranscript(dir.filePath("t.txt"), Format::Text, &error));
    QFile transcript(dir.filePath("t.txt"));
    QVERIFY(transcript.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(transcript.readAll()).split(u'\n');
    QVERIFY(lines[0].startsWith("Empfangen: 4 Bytes, gesendet: 1 Bytes"));
    QCOMPARE(lines[1], "07:08:09.010 < ⟨NUL⟩%⟨CR⟩⟨LF⟩");
    QCOMPARE(lines[2], "07:08:09.010 > ⟨XON⟩");
    QVERIFY(!monitor.saveRaw(dir.filePath("missing/in.bin"), Direction::In, &error));
    QVERIFY(error.contains("missing/in.bin"));
}

QTEST_GUILESS_MAIN(TestLineMonitor)
#include "tst_LineMonitor.moc"
