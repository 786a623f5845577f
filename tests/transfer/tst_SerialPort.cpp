#include "transfer/SerialPort.h"

#include "library/Cp1252.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <termios.h>

using Handle = SerialPort::TriggerHandle;

// Reads the way the reception does: every announced character at once, and exactly the one
// matched character at each data trigger. Records what it read in the order it read it.
class ReadingReceiver : public QObject
{
public:
    explicit ReadingReceiver(SerialPort &port) : m_port(port)
    {
        connect(&port, &SerialPort::charactersAvailable, this, [this](int count) {
            const QString read = m_port.readText(count);
            QCOMPARE(read.size(), count);
            text.append(read);
        });
        connect(&port, &SerialPort::dataTriggerMatched, this, [this](Handle handle) {
            const QChar c = m_port.readChar();
            hits.append({handle, int(text.size()), c});
            text.append(c);
        });
    }

    struct Hit
    {
        Handle handle;
        int position; // of the matched character in the whole stream
        QChar character;
    };
    QString text;
    QList<Hit> hits;

private:
    SerialPort &m_port;
};

class TestSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openAppliesLineSettings_data();
    void openAppliesLineSettings();
    void openFailsForMissingDeviceAndStaysClosed();
    void closedPortRefusesDataOperations();
    void autoOpenOpensForAnOperation();

    void dataTriggersFollowAvailability_data();
    void dataTriggersFollowAvailability();
    void textTriggerMatching_data();
    void textTriggerMatching();
    void triggersOnOneCharacterMatchItOnce_data();
    void triggersOnOneCharacterMatchItOnce();
    void triggerTextLongerThan21IsRefused();
    void unregisteredTriggerStopsMatching();
    void largeInputIsHeldAndResumedWithoutLoss();
    void aLineAtItsPaceIsReadAfterRests();
    void handlerErrorIsReportedAndDeliveryGoesOn();

    void timerTriggersCountVirtualTicks();
    void timerTriggerWithZeroTicksKeepsLastCount();
    void bytesInTimeComeBeforeTheTimer();

    void writeTextSendsCp1252Bytes();
    void writeTextRefusesMoreThanFits();
    void outputPendingRisesWhileMachineDoesNotRead();

    void xonXoffReachProgramOnlyWithoutSoftwareFlow_data();
    void xonXoffReachProgramOnlyWithoutSoftwareFlow();
    void dsrFlowKeepsAtMostOneLineOnItsWay_data();
    void dsrFlowKeepsAtMostOneLineOnItsWay();
    void closingDropsAndCountsWhatIsHeld();

    void probePort();
    void pulledCableClosesPortAndDropsTriggers();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PseudoTerminal> m_pty;
    std::unique_ptr<VirtualTickClock> m_clock;
    std::unique_ptr<SerialPort> m_port;

    void openPort(SWFlowMode sw = SWFlowMode::None);
};

void TestSerialPort::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_pty = std::make_unique<PseudoTerminal>();
    QVERIFY(m_pty->isValid());
    m_pty->mapToComPort(1);
    m_clock = std::make_unique<VirtualTickClock>(1000);
    m_port = std::make_unique<SerialPort>(*m_clock);
    m_port->setComNumber(1);
}

void TestSerialPort::cleanup()
{
    m_port.reset();
    m_clock.reset();
    m_pty.reset();
    m_env.reset();
}

void TestSerialPort::openPort(SWFlowMode sw)
{
    m_port->setBaud(9600);
    m_port->setDataBits(8);
    m_port->setParity(ParityKind::None);
    m_port->setHwFlowOptions(0);
    m_port->setSwFlowOptions(sw);
    m_port->setOpen(true);
    QVERIFY(m_port->isOpen());
}

void TestSerialPort::openAppliesLineSettings_data()
{
    // A pseudo-terminal keeps 8 bits without parity whatever it is told; the port opens all
    // the same. Speed, stop bits and the XON/XOFF directions and characters are checked.
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("swFlow");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<unsigned>("iflagSet");
    QTest::addColumn<unsigned>("iflagClear");

    QTest::newRow("2400 7E1, form defaults")
        << 2400 << 7 << 1 << int(ParityKind::Even) << int(SWFlowMode::None) << int(B2400) << false << 0u
        << unsigned(IXON | IXOFF);
    QTest::newRow("9600 8N2") << 9600 << 8 << 2 << int(ParityKind::None) << int(SWFlowMode::None)
                              << int(B9600) << true << 0u << unsigned(IXON | IXOFF);
    QTest::newRow("19200 7O1, transmit flow")
        << 19200 << 7 << 1 << int(ParityKind::Odd) << int(SWFlowMode::Transmit) << int(B19200) << false
        << unsigned(IXON) << unsigned(IXOFF);
    QTest::newRow("4800 7 mark, receive flow")
        << 4800 << 7 << 1 << int(ParityKind::Mark) << int(SWFlowMode::Receive) << int(B4800) << false
        << unsigned(IXOFF) << unsigned(IXON);
    QTest::newRow("115200 7 space 2, both flows")
        << 115200 << 7 << 2 << int(ParityKind::Space) << int(SWFlowMode::Both) << int(B115200) << true
        << unsigned(IXON | IXOFF) << 0u;
}

void TestSerialPort::openAppliesLineSettings()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, swFlow);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);
    QFETCH(unsigned, iflagSet);
    QFETCH(unsigned, iflagClear);

    m_port->setBaud(baud);
    m_port->setDataBits(dataBits);
    m_port->setStopBits(stopBits);
    m_port->setParity(ParityKind(parity));
    m_port->setSwFlowOptions(SWFlowMode(swFlow));
    m_port->setHwFlowOptions(0);
    m_port->setXonChar(0x21);
    m_port->setXoffChar(0x23);
    QSignalSpy opened(m_port.get(), &SerialPort::opened);
    m_port->setOpen(true);
    QVERIFY(m_port->isOpen());
    QCOMPARE(opened.count(), 1);

    termios tio{};
    QCOMPARE(::tcgetattr(m_pty->masterFd(), &tio), 0);
    QCOMPARE(int(cfgetospeed(&tio)), speed);
    QCOMPARE((tio.c_cflag & CSTOPB) != 0, twoStopBits);
    QCOMPARE(tio.c_iflag & iflagSet, iflagSet);
    QCOMPARE(tio.c_iflag & iflagClear, 0u);
    QCOMPARE(int(tio.c_cc[VSTART]), 0x21);
    QCOMPARE(int(tio.c_cc[VSTOP]), 0x23);

    QSignalSpy closed(m_port.get(), &SerialPort::closed);
    m_port->setOpen(false);
    QVERIFY(!m_port->isOpen());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_port->isDeviceLost());
}

void TestSerialPort::openFailsForMissingDeviceAndStaysClosed()
{
    PseudoTerminal::mapComPort(1, m_env->path(QStringLiteral("no-such-device")));
    QSignalSpy opened(m_port.get(), &SerialPort::opened);
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->setOpen(true));
    QVERIFY(!m_port->isOpen());
    QCOMPARE(opened.count(), 0);
}

void TestSerialPort::closedPortRefusesDataOperations()
{
    QCOMPARE(m_port->outputPending(), 0);
    QCOMPARE(m_port->outputFree(), SerialPort::OutSize);
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->writeText(QStringLiteral("N10")));
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->readChar());
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->readText(1));
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->armTimerTrigger(1, 10, true));
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->registerTimerTrigger());
    m_port->unregisterTrigger(1); // nothing to do, no error
    QVERIFY(!m_port->isOpen());   // and nothing opened it behind the program's back
}

void TestSerialPort::autoOpenOpensForAnOperation()
{
    m_port->setAutoOpen(true);
    m_port->writeText(QStringLiteral("G0"));
    QVERIFY(m_port->isOpen());
    QCOMPARE(m_pty->read(2), QByteArray("G0"));
}

void TestSerialPort::dataTriggersFollowAvailability_data()
{
    QTest::addColumn<int>("chunk"); // bytes per write; 0: random sizes
    QTest::newRow("one byte at a time") << 1;
    QTest::newRow("random chunks") << 0;
    QTest::newRow("everything at once") << 100000;
}

void TestSerialPort::dataTriggersFollowAvailability()
{
    QFETCH(int, chunk);
    openPort();
    m_port->setAvailThreshold(1);
    const Handle nul = m_port->registerTextTrigger(QString(QChar(0)), true);
    const Handle cr = m_port->registerTextTrigger(QStringLiteral("\r"), true);
    const Handle lf = m_port->registerTextTrigger(QStringLiteral("\n"), true);
    const Handle start = m_port->registerTextTrigger(QStringLiteral("%"), true);
    ReadingReceiver receiver(*m_port);

    // A leader, a program, a trailer; repeated into a few thousand bytes.
    QByteArray program = QByteArray(5, '\0') + "%\r\nO1234 (WELLE 2)\r\nN10 G0 X0 Y0\r\n" +
                         "(50% VORSCHUB \xE4\xF6\xFC)\r\nM30\r\n%" + QByteArray(5, '\0');
    QByteArray stream;
    while (stream.size() < 6000)
        stream += program;

    QRandomGenerator random(4711);
    for (qsizetype at = 0; at < stream.size();) {
        const int n = chunk > 0 ? chunk : 1 + int(random.bounded(700));
        m_pty->write(stream.mid(at, n));
        at += n;
        if (chunk < 1000)
            QCoreApplication::processEvents();
    }
    QTRY_COMPARE(receiver.text.size(), stream.size());
    QCOMPARE(receiver.text, Cp1252::decode(stream));

    // Every trigger character, and nothing else, came through a data event, in order.
    QList<ReadingReceiver::Hit> expected;
    for (int i = 0; i < stream.size(); ++i) {
        const char c = stream.at(i);
        if (c == '\0')
            expected.append({nul, i, QChar(0)});
        else if (c == '\r')
            expected.append({cr, i, QChar('\r')});
        else if (c == '\n')
            expected.append({lf, i, QChar('\n')});
        else if (c == '%')
            expected.append({start, i, QChar('%')});
    }
    QCOMPARE(receiver.hits.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(receiver.hits[i].handle, expected[i].handle);
        QCOMPARE(receiver.hits[i].position, expected[i].position);
        QCOMPARE(receiver.hits[i].character, expected[i].character);
    }
}

void TestSerialPort::textTriggerMatching_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("matchEnds"); // positions of the last matched character

    QTest::newRow("ignore case") << "dnc" << true << QByteArray("xxDnCyyDNCdnc") << QList<int>{4, 9, 12};
    QTest::newRow("exact case") << "DNC" << false << QByteArray("dncDnCDNC") << QList<int>{8};
    QTest::newRow("umlaut ignoring case")
        << QStringLiteral("ÄÖ") << true << QByteArray("a\xe4\xf6 \xc4\xd6") << QList<int>{2, 5};
    QTest::newRow("no overlapping matches") << "aa" << true << QByteArray("aaaaa") << QList<int>{1, 3};
    QTest::newRow("restart after a near miss") << "%%1" << true << QByteArray("%%%1") << QList<int>{3};
    QTest::newRow("21 characters") << "ABCDEFGHIJKLMNOPQRSTU" << true << QByteArray("--abcdefghijklmnopqrstu")
                                   << QList<int>{22};
    QTest::newRow("empty text never matches") << "" << true << QByteArray("%abc\r\n") << QList<int>{};
}

void TestSerialPort::textTriggerMatching()
{
    QFETCH(QString, trigger);
    QFETCH(bool, ignoreCase);
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, matchEnds);
    openPort();
    const Handle handle = m_port->registerTextTrigger(trigger, ignoreCase);
    QVERIFY(handle != 0);
    ReadingReceiver receiver(*m_port);
    for (char c : input) { // singly, so that texts also match across reads
        m_pty->write(QByteArray(1, c));
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(receiver.text.size(), input.size());
    QCOMPARE(receiver.text, Cp1252::decode(input));
    QList<int> ends;
    for (const auto &hit : receiver.hits) {
        QCOMPARE(hit.handle, handle);
        ends.append(hit.position);
    }
    QCOMPARE(ends, matchEnds);
}

void TestSerialPort::triggersOnOneCharacterMatchItOnce_data()
{
    QTest::addColumn<bool>("singly");
    QTest::newRow("in one piece") << false;
    QTest::newRow("one byte at a time") << true;
}

// A start character that is also the line end (or NUL): the first trigger registered takes
// the character, the second must not hand on the character after it.
void TestSerialPort::triggersOnOneCharacterMatchItOnce()
{
    QFETCH(bool, singly);
    openPort();
    const Handle first = m_port->registerTextTrigger(QStringLiteral("\n"), true);
    m_port->registerTextTrigger(QStringLiteral("\n"), true);
    ReadingReceiver receiver(*m_port);
    const QByteArray input("a\nb\n\nc\n");
    if (singly) {
        for (char c : input) {
            m_pty->write(QByteArray(1, c));
            QTRY_VERIFY(receiver.text.endsWith(QLatin1Char(c)));
        }
    } else {
        m_pty->write(input);
    }
    QTRY_COMPARE(receiver.text, QString::fromLatin1(input));
    QCOMPARE(receiver.hits.size(), 4);
    for (const auto &hit : receiver.hits) {
        QCOMPARE(hit.handle, first);
        QCOMPARE(hit.character, QLatin1Char('\n'));
    }
}

void TestSerialPort::triggerTextLongerThan21IsRefused()
{
    openPort();
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->registerTextTrigger(QString(22, QChar('%')), true));
}

void TestSerialPort::unregisteredTriggerStopsMatching()
{
    openPort();
    const Handle percent = m_port->registerTextTrigger(QStringLiteral("%"), true);
    const Handle lf = m_port->registerTextTrigger(QStringLiteral("\n"), true);
    QVERIFY(percent != lf);
    ReadingReceiver receiver(*m_port);
    m_port->unregisterTrigger(percent);
    m_pty->write("%1\n");
    QTRY_COMPARE(receiver.text, QStringLiteral("%1\n"));
    QCOMPARE(receiver.hits.size(), 1);
    QCOMPARE(receiver.hits[0].handle, lf);
}

void TestSerialPort::largeInputIsHeldAndResumedWithoutLoss()
{
    openPort();
    QByteArray stream;
    for (int i = 0; i < 20000; ++i)
        stream.append(char('A' + i % 26));
    // Nobody reads: at most BufferFull characters wait with the component, the rest stays with
    // Qt and the driver.
    m_pty->write(stream.left(3000));
    QTRY_COMPARE(m_port->inputCount(), 3000);
    m_pty->write(stream.mid(3000, 5000));
    QTest::qWait(50);
    QCOMPARE(m_port->inputCount(), SerialPort::BufferFull);

    // Read partly at once (more asked than waits gives what waits), partly singly.
    QByteArray read = Cp1252::encode(m_port->readText(SerialPort::BufferFull + 500));
    QCOMPARE(read.size(), SerialPort::BufferFull);
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->readText(1));
    connect(m_port.get(), &SerialPort::charactersAvailable, this, [&](int count) {
        for (int i = 0; i < count; ++i)
            read.append(char(m_port->readChar().unicode()));
    });
    m_pty->write(stream.mid(8000));
    QTRY_COMPARE(read.size(), stream.size());
    QCOMPARE(read, stream);
}

// A machine sending a few bytes every 5 ms is read after rests, not at every chunk: every
// byte arrives, in order, and no read follows the one before sooner than a rest. A device
// pulled during a rest still closes the port, and the reopened port reads again.
void TestSerialPort::aLineAtItsPaceIsReadAfterRests()
{
    openPort();
    ReadingReceiver receiver(*m_port);
    int reads = 0;
    connect(m_port.get(), &SerialPort::bytesReceived, this, [&] { ++reads; });
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray sent;
    for (int chunk = 0; chunk < 60; ++chunk) {
        const QByteArray part = "N" + QByteArray::number(chunk * 10) + " G1 X1.5\r\n";
        m_pty->write(part);
        sent += part;
        QTest::qWait(5);
    }
    QTRY_COMPARE(receiver.text, QString::fromLatin1(sent));
    // The first read after the quiet line and the one after it come without a rest.
    QVERIFY2(reads <= 2 + elapsed.elapsed() / SerialPort::DefaultReadRestMs,
             qPrintable(QStringLiteral("%1 reads in %2 ms").arg(reads).arg(elapsed.elapsed())));

    QSignalSpy closed(m_port.get(), &SerialPort::closed);
    m_pty->write("%");
    QTRY_COMPARE(receiver.text.size(), sent.size() + 1);
    m_pty->closeMaster(); // within the rest after that read
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(m_port->isDeviceLost());

    PseudoTerminal again;
    again.mapToComPort(1);
    m_port->setOpen(true);
    again.write("O1\n");
    QTRY_VERIFY(receiver.text.endsWith(QStringLiteral("%O1\n")));
}

void TestSerialPort::handlerErrorIsReportedAndDeliveryGoesOn()
{
    openPort();
    QStringList reported;
    connect(m_port.get(), &SerialPort::errorOccurred, this,
            [&](const QString &message) { reported.append(message); });
    const Handle lf = m_port->registerTextTrigger(QStringLiteral("\n"), true);
    QString read;
    int dataEvents = 0;
    connect(m_port.get(), &SerialPort::charactersAvailable, this, [&](int count) {
        for (int i = 0; i < count; ++i)
            read.append(m_port->readChar());
    });
    connect(m_port.get(), &SerialPort::dataTriggerMatched, this, [&](Handle handle) {
        QCOMPARE(handle, lf);
        ++dataEvents;
        read.append(m_port->readChar());
        read.append(m_port->readChar()); // one too many: the buffer is empty
    });
    m_pty->write("N1\n");
    QTRY_COMPARE(dataEvents, 1);
    QCOMPARE(reported, QStringList{QStringLiteral("Der Eingangspuffer ist leer.")});
    m_pty->write("N2\n");
    QTRY_COMPARE(dataEvents, 2);
    QCOMPARE(read, QStringLiteral("N1\nN2\n"));
}

void TestSerialPort::timerTriggersCountVirtualTicks()
{
    openPort();
    const Handle transmit = m_port->registerTimerTrigger();
    const Handle receive = m_port->registerTimerTrigger();
    QSignalSpy fired(m_port.get(), &SerialPort::timerTriggerFired);

    m_port->armTimerTrigger(transmit, 91, true);
    m_port->armTimerTrigger(receive, 10, true);
    m_clock->advance(9);
    QTest::qWait(10);
    QCOMPARE(fired.count(), 0);
    m_clock->advance(1);
    QTRY_COMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).value<Handle>(), receive);

    // Arming again replaces the remaining time.
    m_port->armTimerTrigger(transmit, 20, true);
    m_clock->advance(19);
    QTest::qWait(10);
    QCOMPARE(fired.count(), 1);
    m_clock->advance(1);
    QTRY_COMPARE(fired.count(), 2);
    QCOMPARE(fired.at(1).at(0).value<Handle>(), transmit);

    // Once per arming; an unregistered trigger never fires.
    m_port->armTimerTrigger(receive, 5, true);
    m_port->unregisterTrigger(receive);
    m_clock->advance(100);
    QTest::qWait(10);
    QCOMPARE(fired.count(), 2);
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->armTimerTrigger(receive, 5, true));
}

// A silence countdown that falls due while the event loop is busy (here: a timer before it
// that takes long): the bytes that reached the line before the deadline are delivered
// first, so that whoever counts the silence sees them and re-arms.
void TestSerialPort::bytesInTimeComeBeforeTheTimer()
{
    openPort();
    const Handle silence = m_port->registerTimerTrigger();
    m_port->armTimerTrigger(silence, 10, true);
    qint64 deliveredWhenFired = -1;
    connect(m_port.get(), &SerialPort::timerTriggerFired, this,
            [&] { deliveredWhenFired = m_port->inputCount(); });
    QTimer slow;
    slow.setSingleShot(true);
    connect(&slow, &QTimer::timeout, this, [&] {
        m_pty->write("N20\r\n");
        QThread::msleep(20); // the line is with the driver; the event loop has not run
    });
    slow.start(0);
    m_clock->advance(10); // falls due right behind the slow timer
    QTRY_VERIFY(deliveredWhenFired >= 0);
    QCOMPARE(deliveredWhenFired, 5);
}

void TestSerialPort::timerTriggerWithZeroTicksKeepsLastCount()
{
    openPort();
    const Handle trigger = m_port->registerTimerTrigger();
    QSignalSpy fired(m_port.get(), &SerialPort::timerTriggerFired);
    // A fresh trigger armed with 0 has no count yet: it fires at once, from the event loop.
    m_port->armTimerTrigger(trigger, 0, true);
    QCOMPARE(fired.count(), 0);
    QTRY_COMPARE(fired.count(), 1);

    m_port->armTimerTrigger(trigger, 30, true);
    m_clock->advance(30);
    QTRY_COMPARE(fired.count(), 2);
    m_port->armTimerTrigger(trigger, 0, true); // 30 again
    m_clock->advance(29);
    QTest::qWait(10);
    QCOMPARE(fired.count(), 2);
    m_clock->advance(1);
    QTRY_COMPARE(fired.count(), 3);
}

void TestSerialPort::writeTextSendsCp1252Bytes()
{
    openPort();
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    m_port->writeText(Cp1252::decode(all));
    QCOMPARE(m_pty->read(256), all);
}

void TestSerialPort::writeTextRefusesMoreThanFits()
{
    openPort();
    QVERIFY_THROWS_EXCEPTION(SerialPortError,
                             m_port->writeText(QString(SerialPort::OutSize + 1, QChar('X'))));
    QCOMPARE(m_port->outputPending(), 0);
    m_port->writeText(QString(3000, QChar('X')));
    // Nothing has left yet: only what is free may be written, and a write is never split.
    QCOMPARE(m_port->outputPending(), 3000);
    QCOMPARE(m_port->outputFree(), SerialPort::OutSize - 3000);
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->writeText(QString(1097, QChar('Y'))));
    m_port->writeText(QString(1096, QChar('Y')));
    QCOMPARE(m_port->outputFree(), 0);
    QCOMPARE(m_pty->read(4096), QByteArray(3000, 'X') + QByteArray(1096, 'Y'));
    QTRY_COMPARE(m_port->outputPending(), 0);
}

void TestSerialPort::outputPendingRisesWhileMachineDoesNotRead()
{
    openPort();
    // The machine reads nothing. A pseudo-terminal takes a good deal before it holds the
    // writer back; from then on the bytes wait with the component.
    const QString line = QString(1000, QChar('N'));
    int written = 0;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_port->outputFree() >= line.size()) {
            m_port->writeText(line);
            written += line.size();
        }
        QTest::qWait(2); // Qt hands to the driver what it takes
        if (m_port->outputPending() >= 2048)
            break;
    }
    QVERIFY2(m_port->outputPending() >= 2048, qPrintable(QString::number(written)));
    QTest::qWait(50);
    QVERIFY(m_port->outputPending() >= 2048); // it stays: nothing drains it
    // The machine reads again: everything arrives, nothing lost.
    QCOMPARE(m_pty->read(written, 10000).size(), written);
    QTRY_COMPARE(m_port->outputPending(), 0);
}

void TestSerialPort::xonXoffReachProgramOnlyWithoutSoftwareFlow_data()
{
    QTest::addColumn<int>("swFlow");
    QTest::addColumn<QByteArray>("received");
    QTest::newRow("no software flow") << int(SWFlowMode::None)
                                      << QByteArray("A\x13"
                                                    "B\x11"
                                                    "C");
    QTest::newRow("transmit flow swallows them") << int(SWFlowMode::Transmit) << QByteArray("ABC");
}

void TestSerialPort::xonXoffReachProgramOnlyWithoutSoftwareFlow()
{
    QFETCH(int, swFlow);
    QFETCH(QByteArray, received);
    openPort(SWFlowMode(swFlow));
    ReadingReceiver receiver(*m_port);
    m_pty->write(QByteArray("A\x13"
                            "B\x11"
                            "C"));
    QTRY_COMPARE(receiver.text, Cp1252::decode(received));
    QTest::qWait(20);
    QCOMPARE(receiver.text, Cp1252::decode(received));
}

// DSR flow with the modem lines simulated (a pseudo-terminal has none). The machine holds
// the line with XOFF, so that what the component hands on piles up where the driver's queue
// would be; then it drops DSR and lets the line go: only what was already on its way
// arrives, at most one text or 64 bytes. DSR back up, the rest follows in order.
void TestSerialPort::dsrFlowKeepsAtMostOneLineOnItsWay_data()
{
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("onItsWay");
    QTest::newRow("short lines: 64 bytes") << 30 << 64;
    QTest::newRow("a long line: the whole line") << 150 << 150;
}

void TestSerialPort::dsrFlowKeepsAtMostOneLineOnItsWay()
{
    QFETCH(int, lineLength);
    QFETCH(int, onItsWay);
    bool dsr = true;
    m_port->setModemLineReader(
        [&dsr] { return dsr ? QSerialPort::DataSetReadySignal : QSerialPort::NoSignal; });
    openPort(SWFlowMode::Transmit);
    m_port->setOpen(false);
    m_port->setHwFlowOptions(HwUseDTR | HwRequireDSR);
    m_port->setOpen(true);

    m_pty->write("\x13");
    QTest::qWait(20);
    QByteArray all;
    for (int i = 0; i < 12; ++i) {
        QByteArray line = "N" + QByteArray::number(i * 10).rightJustified(3, '0') + " ";
        line += QByteArray(lineLength - line.size() - 2, 'X') + "\r\n";
        all += line;
        m_port->writeText(QString::fromLatin1(line));
    }
    QTest::qWait(50);
    QCOMPARE(m_port->outputPending(), int(all.size()));

    dsr = false;
    m_pty->write("\x11");
    QCOMPARE(m_pty->readFor(150), all.left(onItsWay));
    QCOMPARE(m_port->outputPending(), int(all.size()) - onItsWay);

    dsr = true;
    QCOMPARE(m_pty->read(int(all.size()) - onItsWay), all.mid(onItsWay));
    QTRY_COMPARE(m_port->outputPending(), 0);
}

// Closing with bytes held (the machine has sent XOFF): they are dropped before the line
// settings are put back, and counted; the machine gets none of them afterwards.
void TestSerialPort::closingDropsAndCountsWhatIsHeld()
{
    openPort(SWFlowMode::Transmit);
    m_pty->write("\x13");
    QTest::qWait(20);
    m_port->writeText(QString(960, QChar('N')));
    QTest::qWait(20);
    QCOMPARE(m_port->outputPending(), 960);
    QVERIFY(!m_port->isOutputDrained());
    QCOMPARE(m_port->outputDrainMilliseconds(), 1000); // 960 × 10 bits at 9600 baud

    m_port->setOpen(false);
    QCOMPARE(m_port->outputDiscardedAtClose(), 960);
    QVERIFY(m_port->isOutputDrained());
    m_pty->write("\x11");
    QCOMPARE(m_pty->readFor(100), QByteArray());

    // A closing with nothing held counts nothing.
    m_port->setOpen(true);
    m_port->writeText(QStringLiteral("N10\r\n"));
    QCOMPARE(m_pty->read(5), QByteArray("N10\r\n"));
    QTRY_VERIFY(m_port->isOutputDrained());
    m_port->setOpen(false);
    QCOMPARE(m_port->outputDiscardedAtClose(), 0);
}

void TestSerialPort::probePort()
{
    QVERIFY(!m_port->probePort(0));
    QVERIFY(m_port->probePort(1));
    PseudoTerminal::mapComPort(2, m_env->path(QStringLiteral("missing")));
    QVERIFY(!m_port->probePort(2));
    // A port this component holds open still counts as there.
    openPort();
    QVERIFY(m_port->probePort(1));
    // So does one that another program holds.
    SerialPort other(*m_clock);
    other.setComNumber(1);
    QVERIFY(other.probePort(1));
    QVERIFY_THROWS_EXCEPTION(SerialPortError, other.setOpen(true));
}

void TestSerialPort::pulledCableClosesPortAndDropsTriggers()
{
    openPort();
    const Handle lf = m_port->registerTextTrigger(QStringLiteral("\n"), true);
    const Handle timer = m_port->registerTimerTrigger();
    m_port->armTimerTrigger(timer, 10, true);
    m_port->writeText(QStringLiteral("N10"));
    QSignalSpy closed(m_port.get(), &SerialPort::closed);
    QSignalSpy timers(m_port.get(), &SerialPort::timerTriggerFired);

    m_pty->closeMaster();
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!m_port->isOpen());
    QVERIFY(m_port->isDeviceLost());
    QCOMPARE(m_port->outputPending(), 0);
    m_clock->advance(50);
    QTest::qWait(20);
    QCOMPARE(timers.count(), 0);
    QCOMPARE(closed.count(), 1); // reported once
    m_port->unregisterTrigger(lf);

    // The adapter comes back (under a new device): the port opens again, without old triggers.
    PseudoTerminal again;
    again.mapToComPort(1);
    QVERIFY(m_port->probePort(1));
    m_port->setOpen(true);
    QVERIFY(!m_port->isDeviceLost());
    QVERIFY_THROWS_EXCEPTION(SerialPortError, m_port->armTimerTrigger(timer, 10, true));
    ReadingReceiver receiver(*m_port);
    again.write("a\nb");
    QTRY_COMPARE(receiver.text, QStringLiteral("a\nb"));
    QVERIFY(receiver.hits.isEmpty());
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_SerialPort.moc"
