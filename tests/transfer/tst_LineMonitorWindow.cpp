#include "transfer/gui/LineMonitorWindow.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "transfer/SerialPort.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The line monitor window on a port over a pseudo-terminal: what the machine sends shows up,
// the buttons act on the view and the line.
class TestLineMonitorWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<SerialPort> port;
    QPointer<LineMonitorWindow> window;

    template <typename T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    QString viewText() { return child<QPlainTextEdit>("view")->toPlainText(); }

    // The machine sends `bytes`; the window has shown them once this returns true.
    bool machineSends(const QByteArray &bytes)
    {
        const qint64 target = window->monitor().bytesIn() + bytes.size();
        pty->write(bytes);
        const bool came = QTest::qWaitFor([&] { return window->monitor().bytesIn() >= target; }, 5000);
        window->refreshView();
        return came;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->isValid());
        pty->mapToComPort(1);
        port = std::make_unique<SerialPort>();
        port->setComNumber(1);
        port->setBaud(9600);
        port->setDataBits(8);
        port->setParity(ParityKind::None);
        port->setHwFlowOptions(0);
        port->setOpen(true);
        // Whatever arrives is read, as a session would.
        connect(port.get(), &SerialPort::charactersAvailable, port.get(),
                [this](int count) { port->readText(count); });
        window = new LineMonitorWindow(*port, QStringLiteral("FRAES1"));
        window->show();
    }

    void cleanup()
    {
        delete window;
        port.reset();
        pty.reset();
        env.reset();
    }

    void showsWhatPassesWithMarksAndDirections()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Leitungsmonitor – FRAES1"));
        QVERIFY(machineSends("%\r\nN10 X0\r\n"));
        QStringList lines = viewText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(" < %⟨CR⟩⟨LF⟩"));
        QVERIFY(lines[1].endsWith(" < N10 X0⟨CR⟩⟨LF⟩"));
        // A line that grows over several chunks is shown once, whole.
        QVERIFY(machineSends("N2"));
        QVERIFY(machineSends("0 Y1\r\n"));
        lines = viewText().split(u'\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].endsWith(" < N20 Y1⟨CR⟩⟨LF⟩"));

        child<QComboBox>("formatCombo")->setCurrentIndex(1);
        QVERIFY(viewText().split(u'\n')[0].endsWith(" < 25 0D 0A"));
        QVERIFY(child<QLabel>("countersLabel")->text().contains("Empfangen: 19 Bytes"));
    }

    void pauseHoldsTheViewAndLosesNothing()
    {
        child<QPushButton>("pauseButton")->setChecked(true);
        QVERIFY(machineSends("N10\r\n"));
        QCOMPARE(viewText(), QString());
        child<QPushButton>("pauseButton")->setChecked(false);
        QVERIFY(viewText().endsWith(" < N10⟨CR⟩⟨LF⟩"));
        child<QPushButton>("clearButton")->click();
        QCOMPARE(viewText(), QString());
        QCOMPARE(window->monitor().bytesIn(), 0);
        QVERIFY(machineSends("M30\n"));
        QVERIFY(viewText().endsWith(" < M30⟨LF⟩"));
    }

    void flowButtonsSendTheFlowCharacters()
    {
        child<QPushButton>("xoffButton")->click();
        child<QPushButton>("xonButton")->click();
        QCOMPARE(pty->read(2), QByteArray("\x13\x11"));
        window->refreshView();
        QVERIFY(viewText().endsWith(" > ⟨XOFF⟩⟨XON⟩"));
        port->setOpen(false);
        child<QPushButton>("xonButton")->click();
        QCOMPARE(child<QLabel>("noticeLabel")->text(),
                 QStringLiteral("Die Schnittstelle ist nicht geöffnet."));
    }

    void xoffWithoutSoftwareHandshakeIsPointedOut()
    {
        QVERIFY(child<QLabel>("hintLabel")->isHidden());
        QVERIFY(machineSends("\x13"));
        QCOMPARE(child<QLabel>("hintLabel")->text(),
                 QStringLiteral("Die Maschine sendet XOFF, Protokoll XON/XOFF ist aus"));
        QVERIFY(!child<QLabel>("hintLabel")->isHidden());
    }

    void pseudoTerminalShowsNoModemLines()
    {
        QCOMPARE(child<QLabel>("modemLabel")->text(), QStringLiteral("Modemleitungen: nicht verfügbar"));
        port->setModemLineReader([] {
            return QSerialPort::PinoutSignals(QSerialPort::ClearToSendSignal |
                                              QSerialPort::DataTerminalReadySignal);
        });
        QTRY_VERIFY(child<QLabel>("modemLabel")->text().contains("● CTS"));
        QVERIFY(child<QLabel>("modemLabel")->text().contains("○ DSR"));
    }

    // The driver's error counts since the monitor opened; a pseudo-terminal keeps none.
    void receiverErrorsSinceTheMonitorOpened()
    {
        window->refreshView();
        QVERIFY(child<QLabel>("countersLabel")
                    ->text()
                    .contains(QStringLiteral("Rahmen-/Paritätsfehler: nicht gemeldet")));
        LineErrorCounts counts{5, 2, 0, 0};
        port->setLineErrorReader([&counts] { return std::optional<LineErrorCounts>(counts); });
        window->refreshView();
        QTRY_VERIFY(child<QLabel>("countersLabel")
                        ->text()
                        .contains(QStringLiteral("Rahmenfehler: 0   Paritätsfehler: 0")));
        QVERIFY(child<QLabel>("hintLabel")->isHidden());
        counts = {8, 3, 1, 0};
        QTRY_VERIFY(child<QLabel>("countersLabel")
                        ->text()
                        .contains(QStringLiteral("Rahmenfehler: 3   Paritätsfehler: 1   Überlauf: 1")));
        QVERIFY(child<QLabel>("hintLabel")->text().contains(QStringLiteral("Rahmen- oder Paritätsfehler")));
        port->setLineErrorReader({});
    }

    void savesRawBytesAndTranscript()
    {
        QVERIFY(machineSends(QByteArray("\0%\r\n", 4)));
        QTemporaryDir dir;
        QVERIFY(window->saveTo(dir.filePath("roh.bin")));
        QFile raw(dir.filePath("roh.bin"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), QByteArray("\0%\r\n", 4));
        QVERIFY(window->saveTo(dir.filePath("mitschrift.txt")));
        QFile text(dir.filePath("mitschrift.txt"));
        QVERIFY(text.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(text.readAll()).contains(" < ⟨NUL⟩%⟨CR⟩⟨LF⟩"));
    }

    void closesWhenThePortGoes()
    {
        port.reset();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(TestLineMonitorWindow)
#include "tst_LineMonitorWindow.moc"
