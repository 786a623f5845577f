#include "transfer/PortLock.h"
#include "transfer/SerialPort.h"
#include "transfer/SerialProblem.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

#include <cerrno>

Q_DECLARE_METATYPE(LineState)

// A serial line's trouble as the operator reads it: one German message per failure, with the
// port, the device and the remedy; the system's text only ever in parentheses after it.
class TestSerialProblem : public QObject
{
    Q_OBJECT
private slots:
    void failuresReadAsGermanMessages_data();
    void failuresReadAsGermanMessages();
    void modemManagerHintOnlyForAcmDevices();
    void stateWords();
    void missingDeviceOnThisSystem();
    void freeAndHeldPseudoTerminal();
};

void TestSerialProblem::failuresReadAsGermanMessages_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<bool>("whileOpen");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<LineState>("state");
    QTest::addColumn<QString>("message");

    const QString usb = QStringLiteral("Schnittstelle COM33: ");
    QTest::newRow("no permission")
        << int(QSerialPort::PermissionError) << EACCES << false << QString() << LineState::NoPermission
        << usb + "Keine Berechtigung für /dev/ttyUSB0. Benutzer zur Gruppe „dialout“ hinzufügen "
                 "(sudo usermod -aG dialout anna) und neu anmelden. (System text)";
    QTest::newRow("not permitted")
        << int(QSerialPort::OpenError) << EPERM << false << QString() << LineState::NoPermission
        << usb + "Keine Berechtigung für /dev/ttyUSB0. Benutzer zur Gruppe „dialout“ "
                 "hinzufügen (sudo usermod -aG dialout anna) und neu anmelden. "
                 "(System text)";
    // Qt reports a denied device and a held one alike; without an error number and without
    // a holder the missing right is the likelier cause.
    QTest::newRow("permission error only")
        << int(QSerialPort::PermissionError) << 0 << false << QString() << LineState::NoPermission
        << usb + "Keine Berechtigung für /dev/ttyUSB0. Benutzer zur Gruppe „dialout“ hinzufügen "
                 "(sudo usermod -aG dialout anna) und neu anmelden. (System text)";
    QTest::newRow("busy, holder known")
        << int(QSerialPort::PermissionError) << EBUSY << false << QStringLiteral("minicom (PID 4711)")
        << LineState::Busy
        << usb + "Gerät /dev/ttyUSB0 ist belegt von minicom (PID 4711). Das Programm beenden; die "
                 "Schnittstelle wird dann von selbst geöffnet. (System text)";
    QTest::newRow("locked, holder from lock file")
        << int(QSerialPort::PermissionError) << 0 << false << QStringLiteral("cu (PID 12)") << LineState::Busy
        << usb + "Gerät /dev/ttyUSB0 ist belegt von cu (PID 12). Das Programm beenden; die "
                 "Schnittstelle wird dann von selbst geöffnet. (System text)";
    QTest::newRow("busy, holder unknown")
        << int(QSerialPort::PermissionError) << EBUSY << false << QString() << LineState::Busy
        << usb + "Gerät /dev/ttyUSB0 ist belegt – ein anderes Programm benutzt es. Das Programm "
                 "beenden; die Schnittstelle wird dann von selbst geöffnet. (System text)";
    for (int systemError : {ENOENT, ENODEV, ENXIO})
        QTest::addRow("missing, errno %d", systemError)
            << int(QSerialPort::OpenError) << systemError << false << QString() << LineState::Disconnected
            << usb + "Gerät /dev/ttyUSB0 nicht vorhanden – Adapter eingesteckt? (System text)";
    QTest::newRow("not found")
        << int(QSerialPort::DeviceNotFoundError) << 0 << false << QString() << LineState::Disconnected
        << usb + "Gerät /dev/ttyUSB0 nicht vorhanden – Adapter eingesteckt? (System text)";
    QTest::newRow("pulled, gone")
        << int(QSerialPort::ResourceError) << ENOENT << true << QString() << LineState::Disconnected
        << usb + "Gerät /dev/ttyUSB0 nicht vorhanden – Adapter eingesteckt? (System text)";
    QTest::newRow("hung up, still there")
        << int(QSerialPort::ResourceError) << 0 << true << QString() << LineState::Disconnected
        << usb + "Verbindung zu Gerät /dev/ttyUSB0 unterbrochen – Kabel und Adapter prüfen. Die "
                 "Schnittstelle wird wieder geöffnet, sobald das Gerät zurück ist. (System text)";
    for (int error : {int(QSerialPort::OpenError), int(QSerialPort::UnsupportedOperationError),
                      int(QSerialPort::UnknownError), int(QSerialPort::ResourceError)})
        QTest::addRow("other failure %d", error)
            << error << EIO << false << QString() << LineState::Failed
            << usb + "Gerät /dev/ttyUSB0 lässt sich nicht öffnen. Einstellungen der Schnittstelle und das "
                     "Gerät prüfen. (System text)";
    QTest::newRow("no failure") << int(QSerialPort::NoError) << 0 << false << QString() << LineState::Open
                                << QString();
}

void TestSerialProblem::failuresReadAsGermanMessages()
{
    QFETCH(int, error);
    QFETCH(int, systemError);
    QFETCH(bool, whileOpen);
    QFETCH(QString, holder);
    QFETCH(LineState, state);
    QFETCH(QString, message);

    SerialProblem::Facts facts;
    facts.comNumber = 33;
    facts.device = QStringLiteral("/dev/ttyUSB0");
    facts.error = QSerialPort::SerialPortError(error);
    facts.systemError = systemError;
    facts.systemText = QStringLiteral("System text");
    facts.whileOpen = whileOpen;
    facts.userName = QStringLiteral("anna");
    facts.holder = holder;
    if (state == LineState::Open)
        facts.systemText.clear();
    const SerialProblem problem(facts);
    QCOMPARE(problem.state(), state);
    QCOMPARE(problem.message(), message);
}

void TestSerialProblem::modemManagerHintOnlyForAcmDevices()
{
    SerialProblem::Facts facts;
    facts.comNumber = 43;
    facts.device = QStringLiteral("/dev/ttyACM0");
    facts.error = QSerialPort::PermissionError;
    facts.systemError = EBUSY;
    facts.deviceGroup = QStringLiteral("uucp");
    facts.modemManager = true;
    QString message = SerialProblem(facts).message();
    QVERIFY2(message.contains(QStringLiteral("ModemManager")), qPrintable(message));
    QVERIFY(message.startsWith(QStringLiteral("Schnittstelle COM43: Gerät /dev/ttyACM0 ist belegt")));

    facts.systemError = EACCES; // the device's own group is named in the remedy
    facts.userName = QStringLiteral("otto");
    message = SerialProblem(facts).message();
    QVERIFY2(message.contains(QStringLiteral("Gruppe „uucp“ hinzufügen (sudo usermod -aG uucp otto)")),
             qPrintable(message));

    facts.device = QStringLiteral("/dev/ttyUSB0");
    QVERIFY(!SerialProblem(facts).message().contains(QStringLiteral("ModemManager")));
    facts.device = QStringLiteral("/dev/ttyACM0");
    facts.modemManager = false;
    QVERIFY(!SerialProblem(facts).message().contains(QStringLiteral("ModemManager")));
}

void TestSerialProblem::stateWords()
{
    const QList<QPair<LineState, QString>> words{{LineState::Open, "offen"},
                                                 {LineState::Disconnected, "getrennt"},
                                                 {LineState::NoPermission, "keine Berechtigung"},
                                                 {LineState::Busy, "belegt"},
                                                 {LineState::Failed, "gestört"},
                                                 {LineState::Closed, "geschlossen"}};
    for (const auto &[state, word] : words)
        QCOMPARE(SerialProblem::stateText(state), word);
}

void TestSerialProblem::missingDeviceOnThisSystem()
{
    TestEnvironment env;
    const QString device = env.path(QStringLiteral("ttyGONE"));
    const SerialProblem problem = SerialProblem::probe(5, device);
    QCOMPARE(problem.state(), LineState::Disconnected);
    QVERIFY(problem.message().startsWith(
        QStringLiteral("Schnittstelle COM5: Gerät %1 nicht vorhanden – Adapter eingesteckt?").arg(device)));
}

// A port held by another serial component: the lock file names this test program as holder.
void TestSerialProblem::freeAndHeldPseudoTerminal()
{
    TestEnvironment env;
    PseudoTerminal machine;
    QVERIFY(machine.isValid());
    machine.mapToComPort(2);
    QCOMPARE(SerialProblem::probe(2, machine.slaveName()).state(), LineState::Open);
    QCOMPARE(PortLock::holderProcessId(machine.slaveName()), 0);

    SerialPort other;
    other.setComNumber(2);
    other.setOpen(true);
    // Qt's own lock file of the device tells who holds it, as for a device server's.
    QCOMPARE(PortLock::holderProcessId(machine.slaveName()), QCoreApplication::applicationPid());
    const SerialProblem held = SerialProblem::probe(2, machine.slaveName());
    QCOMPARE(held.state(), LineState::Busy);
    const QString self = QStringLiteral("(PID %1)").arg(QCoreApplication::applicationPid());
    QVERIFY2(held.message().contains(self), qPrintable(held.message()));

    SerialPort second;
    second.setComNumber(2);
    try {
        second.setOpen(true);
        QFAIL("a held port opened twice");
    } catch (const SerialPortError &error) {
        QCOMPARE(error.message(), second.openProblem().message());
        QCOMPARE(second.openProblem().state(), LineState::Busy);
    }
}

QTEST_GUILESS_MAIN(TestSerialProblem)
#include "tst_SerialProblem.moc"
