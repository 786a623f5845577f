// The receive path on the real serial component over a pseudo-terminal, under what a noisy
// line or a confused machine sends: floods of noise and NUL, a line without end, start
// characters inside a program, the cable pulled. Nothing received may be lost, and the event
// loop keeps turning (the longest stall is printed: a figure, not a timed assertion).

#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "transfer/Reception.h"
#include "transfer/SerialPort.h"
#include "transfer/TickClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The longest time the event loop did not come round, while it is watched.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 LongestMs() const { return std::max(m_longest, m_sinceLast.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

QByteArray Noise(qsizetype size, bool withoutStartChar)
{
    QRandomGenerator random(4711);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        c = char(random.bounded(256));
        if (withoutStartChar && c == '%')
            c = 'x';
    }
    return bytes;
}

QByteArray Without(QByteArray bytes, const QByteArray &characters)
{
    for (char c : characters)
        bytes.replace(QByteArray(1, c), QByteArray());
    return bytes;
}

} // namespace

class TestReceptionFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<SessionOnTerminal> rig;
    QStringList errors;

    const ReceptionState &state() const { return rig->session->reception(); }

    // Writes everything from the machine's end and waits until the program has read it.
    qint64 Deliver(const QByteArray &bytes)
    {
        StallWatch watch;
        rig->deliver(bytes, 120000);
        return watch.LongestMs();
    }

    QStringList StoredFiles() const { return QDir(rig->profile.SourcePath).entryList(QDir::Files); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        errors.clear();
        rig = std::make_unique<SessionOnTerminal>();
        QVERIFY(rig->terminal.isValid());
        connect(rig->session.get(), &TransferSession::errorOccurred, this,
                [this](const QString &message) { errors << message; });
        QVERIFY(rig->start());
    }

    void cleanup()
    {
        rig.reset();
        env.reset();
    }

    // A reception keeps every data character that came (line ends and NUL are no data);
    // what comes without a start character is no reception and stores nothing.
    void floodsLoseNoDataCharacter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("stored");
        const QByteArray megabyte(1024 * 1024, 'X');
        QTest::newRow("NUL flood") << QByteArray(1024 * 1024, '\0') << false;
        QTest::newRow("noise without start character") << Noise(1024 * 1024, true) << false;
        QTest::newRow("1 MB line without line end") << "%\nN10 " + megabyte + "\nM30\n" << true;
        QTest::newRow("start characters inside") << "%\nN10 (" + QByteArray(100000, '%') + ")\nM30\n" << true;
        QTest::newRow("noise inside a reception") << "%\nN10\n" + Noise(1024 * 1024, false) + "\nM30\n"
                                                  << true;
        QTest::newRow("NUL flood inside a reception")
            << "%\nN10 G0\n" + QByteArray(1024 * 1024, '\0') + "N20 G1\nM30\n"
            << true;
    }

    void floodsLoseNoDataCharacter()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stored);
        const qint64 before = rig->session->port().charactersRead();
        const qint64 stall = Deliver(bytes);
        QCOMPARE(rig->session->port().charactersRead() - before, bytes.size());
        qInfo("longest event-loop stall: %lld ms for %lld bytes", stall, qlonglong(bytes.size()));

        rig->clock.advance(10000); // past every receive countdown
        QTRY_VERIFY(!state().Receiving);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const QStringList files = StoredFiles();
        if (!stored) {
            QVERIFY2(files.isEmpty(), qPrintable(files.join(u'|')));
            return;
        }
        QCOMPARE(files.size(), 1);
        QFile file(QDir(rig->profile.SourcePath).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.readLine();
        QVERIFY(header.startsWith("{-"));
        const QByteArray content = file.readAll();
        for (const QByteArray &line : content.split('\n'))
            QVERIFY(line.size() <= Reception::MaxLineLength + 1);
        QCOMPARE(Without(content, QByteArray("\r\n", 2)), Without(bytes, QByteArray("\r\n\0", 3)));
    }

    // The cable is pulled in the middle of a program: the port closes as lost, nothing
    // crashes, the port watch looks for the adapter again, and the lines that came are
    // stored beside the programs as an incomplete one.
    void cablePulledMidReception()
    {
        const QByteArray half("%\nO1234 (WELLE)\nN10 G0 X0\nN20 G1 X");
        Deliver(half);
        QVERIFY(state().Receiving);
        QSignalSpy closed(&rig->session->port(), &SerialPort::closed);
        rig->terminal.closeMaster();
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(rig->session->port().isDeviceLost());
        QVERIFY(!rig->session->port().isOpen());
        QVERIFY(!state().Receiving);
        const QByteArray stored =
            ReadFile(rig->profile.SourcePath + QStringLiteral("/WELLE (unvollständig)"));
        QVERIFY2(stored.endsWith("%\r\nO1234 (WELLE)\r\nN10 G0 X0\r\nN20 G1 X\r\n"), stored.constData());
    }
};

QTEST_GUILESS_MAIN(TestReceptionFaults)
#include "tst_ReceptionFaults.moc"
