#include "transfer/gui/SerialSettingsDialog.h"

#include "library/gui/MessageBox.h"
#include "platform/SettingsKey.h"
#include "transfer/ControlPreset.h"
#include "transfer/SerialPort.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestSerialSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsShowTheProfile_data();
    void controlsShowTheProfile();
    void okStoresTheControls_data();
    void okStoresTheControls();
    void portListHoldsThePortsThatProbeTrue();
    void portsNotPluggedInAreListed();
    void deviceServerPortShowsItsAddressAndOwnsTheLine();
    void controlPresetShowsItsChangesFirst();

private:
    // The caption of the checked button of a radio group, empty when none is checked.
    QString checkedCaption(const char *group) const;
    void check(const char *group, const QString &caption);
    QCheckBox *box(const char *name) const { return m_dialog->findChild<QCheckBox *>(QLatin1String(name)); }
    QLineEdit *edit(const char *name) const { return m_dialog->findChild<QLineEdit *>(QLatin1String(name)); }
    void clickSave() { m_dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click(); }

    std::unique_ptr<TestEnvironment> m_env;
    MachineProfile m_profile;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<SerialSettingsDialog> m_dialog;
};

void TestSerialSettingsDialog::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // No real port of this computer gets into the lists of these tests.
    {
        SettingsKey ports(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
        for (int n = 1; n <= 50; ++n)
            ports.writeText(QStringLiteral("COM%1").arg(n), m_env->path(QStringLiteral("absent%1").arg(n)));
    }
    setProfileDefaults(m_profile, QStringLiteral("Standard"));
    m_port = std::make_unique<SerialPort>();
    m_dialog = std::make_unique<SerialSettingsDialog>(*m_port);
}

void TestSerialSettingsDialog::cleanup()
{
    m_dialog.reset();
    m_port.reset();
    m_env.reset();
}

QString TestSerialSettingsDialog::checkedCaption(const char *group) const
{
    const auto buttons =
        m_dialog->findChild<QGroupBox *>(QLatin1String(group))->findChildren<QRadioButton *>();
    for (const QRadioButton *button : buttons)
        if (button->isChecked())
            return button->text();
    return QString();
}

void TestSerialSettingsDialog::check(const char *group, const QString &caption)
{
    const auto buttons =
        m_dialog->findChild<QGroupBox *>(QLatin1String(group))->findChildren<QRadioButton *>();
    for (QRadioButton *button : buttons)
        if (button->text() == caption)
            button->setChecked(true);
}

void TestSerialSettingsDialog::controlsShowTheProfile_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("databits");
    QTest::addColumn<int>("stopbits");
    QTest::addColumn<unsigned>("hardware");
    QTest::addColumn<int>("software");
    QTest::addColumn<QStringList>("captions"); // baud, parity, data bits, stop bits
    QTest::addColumn<QList<bool>>("checks");   // DTR/DSR, RTS/CTS, software transmit, software receive

    QTest::newRow("2400 7E1") << 2400 << int(ParityKind::Even) << 7 << 1 << 0u << int(SWFlowMode::None)
                              << QStringList{"2400", "Even", "7", "1"}
                              << QList<bool>{false, false, false, false};
    QTest::newRow("115200 8N2, hardware both")
        << 115200 << int(ParityKind::None) << 8 << 2
        << unsigned(HwUseDTR | HwRequireDSR | HwUseRTS | HwRequireCTS) << int(SWFlowMode::Both)
        << QStringList{"115200", "None", "8", "2"} << QList<bool>{true, true, true, true};
    QTest::newRow("14400 shows as 19200")
        << 14400 << int(ParityKind::Space) << 5 << 1 << unsigned(HwUseRTS | HwRequireCTS)
        << int(SWFlowMode::Transmit) << QStringList{"19200", "Space", "5", "1"}
        << QList<bool>{false, true, true, false};
    QTest::newRow("300 mark, receive flow")
        << 300 << int(ParityKind::Mark) << 6 << 1 << 0u << int(SWFlowMode::Receive)
        << QStringList{"300", "Mark", "6", "1"} << QList<bool>{false, false, false, true};
}

void TestSerialSettingsDialog::controlsShowTheProfile()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, databits);
    QFETCH(int, stopbits);
    QFETCH(unsigned, hardware);
    QFETCH(int, software);
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, checks);

    m_profile.Baud = baud;
    m_profile.Parity = ParityKind(parity);
    m_profile.Databits = databits;
    m_profile.Stopbits = stopbits;
    m_profile.HWFlowOptions = hardware;
    m_profile.SWFlowOptions = SWFlowMode(software);
    m_profile.XonChar = 33;
    m_profile.XoffChar = 255;
    m_dialog->setProfile(m_profile);
    m_dialog->show();

    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Schnittstellen einstellen"));
    QCOMPARE(checkedCaption("baudBox"), captions[0]);
    QCOMPARE(checkedCaption("parityBox"), captions[1]);
    QCOMPARE(checkedCaption("dataBitsBox"), captions[2]);
    QCOMPARE(checkedCaption("stopBitsBox"), captions[3]);
    QCOMPARE(box("dtrDsrCheck")->isChecked(), checks[0]);
    QCOMPARE(box("rtsCtsCheck")->isChecked(), checks[1]);
    QCOMPARE(box("softwareTransmitCheck")->isChecked(), checks[2]);
    QCOMPARE(box("softwareReceiveCheck")->isChecked(), checks[3]);
    QCOMPARE(edit("xonEdit")->text(), QStringLiteral("33"));
    QCOMPARE(edit("xoffEdit")->text(), QStringLiteral("255"));
}

void TestSerialSettingsDialog::okStoresTheControls_data()
{
    QTest::addColumn<QStringList>("captions"); // baud, parity, data bits, stop bits
    QTest::addColumn<QList<bool>>("checks");   // DTR/DSR, RTS/CTS, software transmit, software receive
    QTest::addColumn<QString>("xonText");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("databits");
    QTest::addColumn<int>("stopbits");
    QTest::addColumn<unsigned>("hardware");
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("xon");

    const unsigned dtr = HwUseDTR | HwRequireDSR;
    const unsigned rts = HwUseRTS | HwRequireCTS;
    QTest::newRow("xon 19") << QStringList{"9600", "Odd", "8", "2"} << QList<bool>{false, false, false, false}
                            << "19" << 9600 << int(ParityKind::Odd) << 8 << 2 << 0u << int(SWFlowMode::None)
                            << 19;
    QTest::newRow("xon abc keeps 17, both hardware")
        << QStringList{"115200", "Even", "7", "1"} << QList<bool>{true, true, false, false} << "abc" << 115200
        << int(ParityKind::Even) << 7 << 1 << (dtr | rts) << int(SWFlowMode::None) << 17;
    QTest::newRow("xon 273 stores 17, transmit only")
        << QStringList{"300", "Mark", "5", "1"} << QList<bool>{false, true, true, false} << "273" << 300
        << int(ParityKind::Mark) << 5 << 1 << rts << int(SWFlowMode::Transmit) << 17;
    QTest::newRow("xon $1F, both software")
        << QStringList{"1200", "Space", "6", "2"} << QList<bool>{true, false, true, true} << "$1F" << 1200
        << int(ParityKind::Space) << 6 << 2 << dtr << int(SWFlowMode::Both) << 31;
    QTest::newRow("xon x11 with blanks, receive only")
        << QStringList{"57600", "None", "8", "1"} << QList<bool>{false, false, false, true} << "  x11"
        << 57600 << int(ParityKind::None) << 8 << 1 << 0u << int(SWFlowMode::Receive) << 17;
    QTest::newRow("xon -1 gives 255")
        << QStringList{"38400", "None", "8", "1"} << QList<bool>{false, false, false, false} << "-1" << 38400
        << int(ParityKind::None) << 8 << 1 << 0u << int(SWFlowMode::None) << 255;
    QTest::newRow("empty xon keeps 17")
        << QStringList{"4800", "None", "8", "1"} << QList<bool>{false, false, false, false} << "" << 4800
        << int(ParityKind::None) << 8 << 1 << 0u << int(SWFlowMode::None) << 17;
    QTest::newRow("trailing blank is no number")
        << QStringList{"600", "None", "8", "1"} << QList<bool>{false, false, false, false} << "19 " << 600
        << int(ParityKind::None) << 8 << 1 << 0u << int(SWFlowMode::None) << 17;
    QTest::newRow("too big for a whole number")
        << QStringList{"2400", "None", "8", "1"} << QList<bool>{false, false, false, false} << "4294967315"
        << 2400 << int(ParityKind::None) << 8 << 1 << 0u << int(SWFlowMode::None) << 17;
}

void TestSerialSettingsDialog::okStoresTheControls()
{
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, checks);
    QFETCH(QString, xonText);

    m_dialog->setProfile(m_profile);
    m_dialog->show();
    check("baudBox", captions[0]);
    check("parityBox", captions[1]);
    check("dataBitsBox", captions[2]);
    check("stopBitsBox", captions[3]);
    box("dtrDsrCheck")->setChecked(checks[0]);
    box("rtsCtsCheck")->setChecked(checks[1]);
    box("softwareTransmitCheck")->setChecked(checks[2]);
    box("softwareReceiveCheck")->setChecked(checks[3]);
    edit("xonEdit")->setText(xonText);
    edit("xoffEdit")->setText(QStringLiteral("0x13"));
    clickSave();

    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    const MachineProfile chosen = m_dialog->profile();
    QTEST(chosen.Baud, "baud");
    QTEST(int(chosen.Parity), "parity");
    QTEST(chosen.Databits, "databits");
    QTEST(chosen.Stopbits, "stopbits");
    QTEST(unsigned(chosen.HWFlowOptions), "hardware");
    QTEST(int(chosen.SWFlowOptions), "software");
    QTEST(chosen.XonChar, "xon");
    QCOMPARE(chosen.XoffChar, 19);
    QCOMPARE(m_profile.Baud, 2400); // the caller's profile is the caller's to change
}

// Picking a control lists what it changes; a cancel keeps the controls, OK sets them, and a
// control changed afterwards turns the choice into the operator's own settings.
void TestSerialSettingsDialog::controlPresetShowsItsChangesFirst()
{
    m_dialog->setProfile(m_profile);
    m_dialog->show();
    auto *presets = m_dialog->findChild<QComboBox *>(QStringLiteral("presetCombo"));
    QCOMPARE(presets->currentText(), ControlPresets::CustomName);
    const int haas = presets->findText(QStringLiteral("Haas"));
    QVERIFY(haas > 0);

    MessageBox::setNextAnswer(QMessageBox::Cancel);
    emit presets->activated(haas);
    QVERIFY(MessageBox::lastText().contains(QStringLiteral("Baudrate: 2400 → 9600")));
    QCOMPARE(checkedCaption("baudBox"), QStringLiteral("2400"));
    QCOMPARE(presets->currentText(), ControlPresets::CustomName);

    MessageBox::setNextAnswer(QMessageBox::Ok);
    emit presets->activated(haas);
    QCOMPARE(checkedCaption("baudBox"), QStringLiteral("9600"));
    QCOMPARE(checkedCaption("parityBox"), QStringLiteral("Even"));
    QCOMPARE(checkedCaption("stopBitsBox"), QStringLiteral("2"));
    QVERIFY(box("softwareTransmitCheck")->isChecked());
    QCOMPARE(presets->currentText(), QStringLiteral("Haas"));
    QVERIFY(m_dialog->findChild<QLabel *>(QStringLiteral("presetSourceLabel"))
                ->text()
                .contains(QStringLiteral("Haas")));
    QCOMPARE(m_dialog->profile().Baud, 2400); // taken over only at OK

    check("baudBox", QStringLiteral("19200"));
    QCOMPARE(presets->currentText(), ControlPresets::CustomName);
    check("baudBox", QStringLiteral("9600"));
    clickSave();
    QCOMPARE(m_dialog->profile().Baud, 9600);
    QCOMPARE(m_dialog->profile().Parity, ParityKind::Even);
}

void TestSerialSettingsDialog::portListHoldsThePortsThatProbeTrue()
{
    PseudoTerminal second;
    PseudoTerminal fifth;
    second.mapToComPort(2);
    fifth.mapToComPort(5);
    m_profile.ComPort = 7; // absent: listed all the same, marked
    m_dialog->setProfile(m_profile);
    auto *ports = m_dialog->findChild<QComboBox *>(QStringLiteral("portCombo"));
    auto *device = m_dialog->findChild<QLabel *>(QStringLiteral("portDeviceLabel"));

    m_dialog->show();
    // The list is built from the event loop, so the dialog is there before it is done.
    QVERIFY(m_dialog->isBuildingPortList());
    QCOMPARE(ports->currentText(), QStringLiteral("Direct to COM7"));
    QTRY_VERIFY(!m_dialog->isBuildingPortList());
    // Every port of the test has a device of its own (init): all are listed, the absent ones
    // marked.
    QCOMPARE(ports->count(), 50);
    QCOMPARE(ports->itemText(0), QStringLiteral("Direct to COM1 (nicht vorhanden)"));
    QCOMPARE(ports->itemText(1), QStringLiteral("Direct to COM2"));
    QCOMPARE(ports->itemText(4), QStringLiteral("Direct to COM5"));
    QCOMPARE(ports->currentText(), QStringLiteral("Direct to COM7 (nicht vorhanden)"));
    QCOMPARE(ports->currentIndex(), 6);
    QCOMPARE(device->text(), m_env->path(QStringLiteral("absent7")));

    // Picking a port changes the dialog's profile at once; Cancel does not undo it there, and
    // the caller's profile is not touched.
    ports->setCurrentIndex(4);
    emit ports->activated(4);
    QCOMPARE(m_dialog->profile().ComPort, 5);
    QCOMPARE(device->text(), fifth.slaveName());
    m_dialog->findChild<QToolButton *>(QStringLiteral("cancelButton"))->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QCOMPARE(m_dialog->profile().ComPort, 5);
    QCOMPARE(m_dialog->profile().Baud, 2400);
    QCOMPARE(m_profile.ComPort, 7);

    // Shown again, the list is built anew and the chosen port is selected.
    m_dialog->show();
    QTRY_VERIFY(!m_dialog->isBuildingPortList());
    QCOMPARE(ports->currentIndex(), 4);
}

// A profile can be prepared for an adapter that is not plugged in: COM1 to COM8 and every
// port with a device of its own are listed, present or not; other ports only when present.
void TestSerialSettingsDialog::portsNotPluggedInAreListed()
{
    {
        SettingsKey mapping(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
        mapping.removeKey();
        for (int n = 1; n <= 8; ++n) // no real port of this computer in the list
            mapping.writeText(QStringLiteral("COM%1").arg(n), m_env->path(QStringLiteral("absent%1").arg(n)));
        mapping.writeText(QStringLiteral("COM20"), m_env->path(QStringLiteral("adapter")));
    }
    PseudoTerminal plugged;
    plugged.mapToComPort(64);
    m_profile.ComPort = 20;
    m_dialog->setProfile(m_profile);
    auto *ports = m_dialog->findChild<QComboBox *>(QStringLiteral("portCombo"));
    m_dialog->show();
    QTRY_VERIFY(!m_dialog->isBuildingPortList());
    QStringList listed;
    for (int i = 0; i < ports->count(); ++i)
        listed << ports->itemText(i);
    QStringList expected;
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("Direct to COM%1 (nicht vorhanden)").arg(n);
    // The built-in devices of the other numbers, where this computer has them.
    for (int n = 9; n <= 50; ++n)
        if (n == 20)
            expected << QStringLiteral("Direct to COM20 (nicht vorhanden)");
        else if (m_port->probePort(n))
            expected << QStringLiteral("Direct to COM%1").arg(n);
    expected << QStringLiteral("Direct to COM64");
    QCOMPARE(listed, expected);
    QCOMPARE(ports->currentText(), QStringLiteral("Direct to COM20 (nicht vorhanden)"));

    ports->setCurrentIndex(2);
    emit ports->activated(2);
    QCOMPARE(m_dialog->profile().ComPort, 3);
    ports->setCurrentIndex(int(listed.size()) - 1);
    emit ports->activated(int(listed.size()) - 1);
    QCOMPARE(m_dialog->profile().ComPort, 64);
    clickSave();
    QCOMPARE(m_dialog->profile().ComPort, 64);
}

// A port that names a device server is listed without a connection being made, shows its
// address, and its line settings are the server's: shown, but not to be changed here.
void TestSerialSettingsDialog::deviceServerPortShowsItsAddressAndOwnsTheLine()
{
    PseudoTerminal second;
    second.mapToComPort(2);
    PseudoTerminal::mapComPort(3, QStringLiteral("tcp://192.0.2.7:4001"));
    m_profile.ComPort = 3;
    m_dialog->setProfile(m_profile);
    auto *ports = m_dialog->findChild<QComboBox *>(QStringLiteral("portCombo"));
    auto *device = m_dialog->findChild<QLabel *>(QStringLiteral("portDeviceLabel"));
    auto *serverNote = m_dialog->findChild<QLabel *>(QStringLiteral("deviceServerLabel"));
    const auto lineBoxes = {"baudBox", "parityBox", "dataBitsBox", "stopBitsBox", "flowControlBox"};
    auto lineEnabled = [&] {
        QList<bool> enabled;
        for (const char *name : lineBoxes)
            enabled << m_dialog->findChild<QGroupBox *>(QLatin1String(name))->isEnabled();
        return enabled;
    };

    m_dialog->show();
    QTRY_VERIFY(!m_dialog->isBuildingPortList());
    QCOMPARE(ports->count(), 50);
    QCOMPARE(ports->itemText(2), QStringLiteral("Direct to COM3"));
    QCOMPARE(ports->currentText(), QStringLiteral("Direct to COM3"));
    QCOMPARE(device->text(), QStringLiteral("tcp://192.0.2.7:4001"));
    QVERIFY(serverNote->isVisible());
    QCOMPARE(serverNote->text(),
             QStringLiteral("Leitungseinstellungen (Baud, Parität, Protokoll) stellt der Geräteserver ein"));
    QCOMPARE(lineEnabled(), QList<bool>(5, false));
    QCOMPARE(checkedCaption("baudBox"), QStringLiteral("2400")); // the profile's, kept

    ports->setCurrentIndex(1);
    emit ports->activated(1);
    QCOMPARE(device->text(), second.slaveName());
    QVERIFY(!serverNote->isVisible());
    QCOMPARE(lineEnabled(), QList<bool>(5, true));
}

QTEST_MAIN(TestSerialSettingsDialog)
#include "tst_SerialSettingsDialog.moc"
