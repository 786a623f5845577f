#include "transfer/gui/SerialSettingsDialog.h"

#include "library/gui/EnterKeyConfirms.h"
#include "library/gui/MessageBox.h"
#include "platform/PlatformPaths.h"
#include "transfer/ControlPreset.h"
#include "transfer/ProtocolSettings.h"
#include "transfer/SerialPort.h"
#include "transfer/TcpAddress.h"
#include "transfer/gui/ControlPresetChooser.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

const QString PortEntryPrefix = QStringLiteral("Direct to COM");
constexpr int HighestPortNumber = 50;

// A radio group: a titled box whose buttons carry their index as id, laid out in columns
// that fill top to bottom.
QButtonGroup *addRadioGroup(QGroupBox *box, const QStringList &captions, int columns)
{
    auto *group = new QButtonGroup(box);
    auto *layout = new QGridLayout(box);
    const int rows = (int(captions.size()) + columns - 1) / columns;
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], box);
        group->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    return group;
}

void setItemIndex(QButtonGroup *group, int index)
{
    if (QAbstractButton *button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // A stored value outside the group's range: no button is checked.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// The ports always listed, present or not: a profile can be prepared for them before the
// adapter is plugged in.
constexpr int AlwaysListedPorts = 8;
const QString AbsentMark = QStringLiteral(" (nicht vorhanden)");

QString portEntry(int number, bool present = true)
{
    return PortEntryPrefix + QString::number(number) + (present ? QString() : AbsentMark);
}

// The port number of a list entry ("Direct to COM5 (nicht vorhanden)" is 5); 0 for none.
int portNumberOf(const QString &entry)
{
    if (!entry.startsWith(PortEntryPrefix))
        return 0;
    qsizetype end = PortEntryPrefix.size();
    while (end < entry.size() && entry.at(end).isDigit())
        ++end;
    return entry.mid(PortEntryPrefix.size(), end - PortEntryPrefix.size()).toInt();
}

} // namespace

SerialSettingsDialog::SerialSettingsDialog(const SerialPort &port, QWidget *parent)
    : QDialog(parent), m_port(port)
{
    setObjectName(QStringLiteral("SerialSettingsDialog"));
    setWindowTitle(QStringLiteral("Schnittstellen einstellen"));
    buildControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize); // fixed dialog border

    m_probeTimer.setSingleShot(true);
    m_probeTimer.setInterval(0);
    connect(&m_probeTimer, &QTimer::timeout, this, &SerialSettingsDialog::probeNextPort);
    // Only a pick from the list changes the port; setting the list or the text does not.
    connect(m_portCombo, &QComboBox::activated, this, &SerialSettingsDialog::choosePort);
    connect(m_saveButton, &QToolButton::clicked, this, &SerialSettingsDialog::save);
    new EnterKeyConfirms(this, m_saveButton);
    connect(m_cancelButton, &QToolButton::clicked, this, &QDialog::reject);

    connect(m_presets, &ControlPresetChooser::chosen, this, &SerialSettingsDialog::choosePreset);
    for (QButtonGroup *group : {m_baudButtons, m_parityButtons, m_dataBitsButtons, m_stopBitsButtons})
        connect(group, &QButtonGroup::idToggled, this, &SerialSettingsDialog::showMatchingPreset);
    for (QCheckBox *check : {m_dtrDsrCheck, m_rtsCtsCheck, m_softwareTransmitCheck, m_softwareReceiveCheck})
        connect(check, &QCheckBox::toggled, this, &SerialSettingsDialog::showMatchingPreset);
}

SerialSettingsDialog::~SerialSettingsDialog()
{
    stopPortList(); // gives the cursor back
}

void SerialSettingsDialog::buildControls()
{
    auto *main = new QVBoxLayout(this);

    m_portBox = new QGroupBox(QStringLiteral("Schnittstelle"), this);
    m_portBox->setObjectName(QStringLiteral("portBox"));
    auto *portLayout = new QHBoxLayout(m_portBox);
    m_portCombo = new QComboBox(m_portBox);
    m_portCombo->setObjectName(QStringLiteral("portCombo"));
    // Editable so that a port missing from the list can be shown; not typed into.
    m_portCombo->setEditable(true);
    m_portCombo->lineEdit()->setReadOnly(true);
    m_portCombo->setMinimumContentsLength(16);
    m_portDeviceLabel = new QLabel(m_portBox);
    m_portDeviceLabel->setObjectName(QStringLiteral("portDeviceLabel"));
    m_portDeviceLabel->setMinimumWidth(140);
    portLayout->addWidget(m_portCombo);
    portLayout->addWidget(m_portDeviceLabel, 1);
    main->addWidget(m_portBox);
    m_deviceServerLabel = new QLabel(
        QStringLiteral("Leitungseinstellungen (Baud, Parität, Protokoll) stellt der Geräteserver ein"), this);
    m_deviceServerLabel->setObjectName(QStringLiteral("deviceServerLabel"));
    m_deviceServerLabel->setWordWrap(true);
    m_deviceServerLabel->hide();
    main->addWidget(m_deviceServerLabel);

    m_presets = new ControlPresetChooser(this);
    main->addWidget(m_presets);

    auto *line = new QHBoxLayout;
    m_baudBox = new QGroupBox(QStringLiteral("&Baudrate:"), this);
    m_baudBox->setObjectName(QStringLiteral("baudBox"));
    m_baudButtons = addRadioGroup(m_baudBox,
                                  {QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                                   QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                                   QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                                   QStringLiteral("115200")},
                                  2);
    m_parityBox = new QGroupBox(QStringLiteral("&Parität"), this);
    m_parityBox->setObjectName(QStringLiteral("parityBox"));
    m_parityButtons = addRadioGroup(m_parityBox,
                                    {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                     QStringLiteral("Mark"), QStringLiteral("Space")},
                                    1);
    auto *bitsColumn = new QVBoxLayout;
    m_dataBitsBox = new QGroupBox(QStringLiteral("&Daten Bits:"), this);
    m_dataBitsBox->setObjectName(QStringLiteral("dataBitsBox"));
    m_dataBitsButtons = addRadioGroup(
        m_dataBitsBox, {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5")},
        2);
    m_stopBitsBox = new QGroupBox(QStringLiteral("&Stop Bits:"), this);
    m_stopBitsBox->setObjectName(QStringLiteral("stopBitsBox"));
    m_stopBitsButtons = addRadioGroup(m_stopBitsBox, {QStringLiteral("1"), QStringLiteral("2")}, 2);
    bitsColumn->addWidget(m_dataBitsBox);
    bitsColumn->addWidget(m_stopBitsBox);
    line->addWidget(m_baudBox);
    line->addWidget(m_parityBox);
    line->addLayout(bitsColumn);
    main->addLayout(line);

    m_flowControlBox = new QGroupBox(QStringLiteral("&Fluss-Kontolle:"), this);
    m_flowControlBox->setObjectName(QStringLiteral("flowControlBox"));
    auto *flow = new QGridLayout(m_flowControlBox);
    m_dtrDsrCheck = new QCheckBox(QStringLiteral("DTR/DSR"), m_flowControlBox);
    m_dtrDsrCheck->setObjectName(QStringLiteral("dtrDsrCheck"));
    m_rtsCtsCheck = new QCheckBox(QStringLiteral("RTS/CTS"), m_flowControlBox);
    m_rtsCtsCheck->setObjectName(QStringLiteral("rtsCtsCheck"));
    m_rtsCtsCheck->setChecked(true);
    m_softwareTransmitCheck = new QCheckBox(QStringLiteral("Software-Transfer"), m_flowControlBox);
    m_softwareTransmitCheck->setObjectName(QStringLiteral("softwareTransmitCheck"));
    m_softwareReceiveCheck = new QCheckBox(QStringLiteral("Software-Empfang"), m_flowControlBox);
    m_softwareReceiveCheck->setObjectName(QStringLiteral("softwareReceiveCheck"));
    m_xonEdit = new QLineEdit(QStringLiteral("17"), m_flowControlBox);
    m_xonEdit->setObjectName(QStringLiteral("xonEdit"));
    m_xoffEdit = new QLineEdit(QStringLiteral("19"), m_flowControlBox);
    m_xoffEdit->setObjectName(QStringLiteral("xoffEdit"));
    flow->addWidget(m_dtrDsrCheck, 0, 0);
    flow->addWidget(m_rtsCtsCheck, 1, 0);
    flow->addWidget(m_softwareTransmitCheck, 0, 1);
    flow->addWidget(m_softwareReceiveCheck, 1, 1);
    flow->addWidget(new QLabel(QStringLiteral("Xon char:"), m_flowControlBox), 0, 2);
    flow->addWidget(m_xonEdit, 0, 3);
    flow->addWidget(new QLabel(QStringLiteral("Xoff char:"), m_flowControlBox), 1, 2);
    flow->addWidget(m_xoffEdit, 1, 3);
    main->addWidget(m_flowControlBox);

    // Served from start to end, whichever machine the window shows, and by the service.
    m_alwaysOnCheck = new QCheckBox(QStringLiteral("&Immer bereit"), this);
    m_alwaysOnCheck->setObjectName(QStringLiteral("alwaysOnCheck"));
    m_alwaysOnCheck->setToolTip(
        QStringLiteral("Die Schnittstelle dieser Maschine bleibt offen, auch wenn das Fenster eine "
                       "andere Maschine zeigt: Anfragen werden beantwortet, Programme empfangen."));
    main->addWidget(m_alwaysOnCheck);

    auto *buttons = new QHBoxLayout;
    m_saveButton = new QToolButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAutoRaise(true);
    m_saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_saveButton->setIconSize(QSize(24, 24));
    m_saveButton->setToolTip(QStringLiteral("Speichern"));
    m_cancelButton = new QToolButton(this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoRaise(true);
    m_cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_cancelButton->setIconSize(QSize(24, 24));
    m_cancelButton->setToolTip(QStringLiteral("Abbrechen"));
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    main->addLayout(buttons);
}

void SerialSettingsDialog::setProfile(const MachineProfile &profile)
{
    m_profile = profile;
}

MachineProfile SerialSettingsDialog::profile() const
{
    return m_profile;
}

int SerialSettingsDialog::baudIndex(int baud)
{
    const int tenth = static_cast<quint16>(baud / 10); // the table holds 16-bit numbers
    for (int i = 0; i < 10; ++i)
        if (BaudTable[i] == tenth)
            return i;
    return DefaultBaudIndex;
}

int SerialSettingsDialog::charCodeFromText(const QString &text, int current)
{
    const CodeNumber code = parseCodeNumber(text, true);
    // Only numbers that fit a 32-bit whole number are numbers.
    if (!code.valid || !code.fitsInt32)
        return current;
    const long long value =
        code.negative ? -static_cast<long long>(code.tail) : static_cast<long long>(code.tail);
    return int(value & 0xFF);
}

void SerialSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fillFromProfile();
}

void SerialSettingsDialog::showLineSettings(const MachineProfile &profile)
{
    setItemIndex(m_baudButtons, baudIndex(profile.Baud));
    setItemIndex(m_parityButtons, int(profile.Parity));
    setItemIndex(m_dataBitsButtons, 8 - profile.Databits);
    setItemIndex(m_stopBitsButtons, profile.Stopbits - 1);

    m_dtrDsrCheck->setChecked(profile.HWFlowOptions & HwUseDTR);
    m_rtsCtsCheck->setChecked(profile.HWFlowOptions & HwUseRTS);
    m_softwareTransmitCheck->setChecked(profile.SWFlowOptions == SWFlowMode::Transmit ||
                                        profile.SWFlowOptions == SWFlowMode::Both);
    m_softwareReceiveCheck->setChecked(profile.SWFlowOptions == SWFlowMode::Receive ||
                                       profile.SWFlowOptions == SWFlowMode::Both);

    m_xonEdit->setText(QString::number(profile.XonChar));
    m_xoffEdit->setText(QString::number(profile.XoffChar));
    showMatchingPreset();
}

void SerialSettingsDialog::takeLineSettings(MachineProfile &profile) const
{
    if (m_baudButtons->checkedId() >= 0)
        profile.Baud = BaudTable[m_baudButtons->checkedId()] * 10;
    if (m_parityButtons->checkedId() >= 0)
        profile.Parity = ParityKind(m_parityButtons->checkedId());
    if (m_dataBitsButtons->checkedId() >= 0)
        profile.Databits = 8 - m_dataBitsButtons->checkedId();
    if (m_stopBitsButtons->checkedId() >= 0)
        profile.Stopbits = m_stopBitsButtons->checkedId() + 1;

    HWFlowOptionSet hardware = 0;
    if (m_dtrDsrCheck->isChecked())
        hardware |= HwUseDTR | HwRequireDSR;
    if (m_rtsCtsCheck->isChecked())
        hardware |= HwUseRTS | HwRequireCTS;
    profile.HWFlowOptions = hardware;

    if (m_softwareTransmitCheck->isChecked() && m_softwareReceiveCheck->isChecked())
        profile.SWFlowOptions = SWFlowMode::Both;
    else if (m_softwareTransmitCheck->isChecked())
        profile.SWFlowOptions = SWFlowMode::Transmit;
    else if (m_softwareReceiveCheck->isChecked())
        profile.SWFlowOptions = SWFlowMode::Receive;
    else
        profile.SWFlowOptions = SWFlowMode::None;

    profile.XonChar = charCodeFromText(m_xonEdit->text(), profile.XonChar);
    profile.XoffChar = charCodeFromText(m_xoffEdit->text(), profile.XoffChar);
}

void SerialSettingsDialog::choosePreset(const ControlPreset *preset)
{
    MachineProfile settings = m_profile;
    takeLineSettings(settings);
    if (preset && m_presets->confirm(*preset, ControlPresets::lineChanges(settings, *preset))) {
        ControlPresets::applyLine(settings, *preset);
        showLineSettings(settings);
    }
    showMatchingPreset(); // also after "Eigene Einstellungen" or a cancel: nothing changed
}

void SerialSettingsDialog::showMatchingPreset()
{
    MachineProfile settings = m_profile;
    takeLineSettings(settings);
    m_presets->showMatch(ControlPresets::lineMatch(settings));
}

void SerialSettingsDialog::fillFromProfile()
{
    showLineSettings(m_profile);
    m_alwaysOnCheck->setChecked(m_profile.AlwaysOn);

    // The port list is built one port per pass of the event loop; meanwhile the profile's
    // port is shown, and the window can be moved, redrawn and even closed.
    showProfilePort();
    if (!isBuildingPortList())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_foundPorts.clear();
    m_mappedPorts = PlatformPaths::mappedComNumbers();
    m_probeNumber = 1;
    m_probeTimer.start();
}

// Every port number up to the highest built-in one and every one with a device of its own is
// probed; listed are the ports present, and absent ones marked when they are COM1 to COM8 or
// have a device of their own.
void SerialSettingsDialog::probeNextPort()
{
    if (!isBuildingPortList())
        return;
    const bool present = m_port.probePort(m_probeNumber);
    if (present || m_probeNumber <= AlwaysListedPorts || m_mappedPorts.contains(m_probeNumber))
        m_foundPorts.append(portEntry(m_probeNumber, present));
    int next = m_probeNumber + 1;
    if (next > HighestPortNumber) {
        const auto later = std::upper_bound(m_mappedPorts.begin(), m_mappedPorts.end(), m_probeNumber);
        next = later == m_mappedPorts.end() ? 0 : *later;
    }
    if (next == 0) {
        finishPortList();
        return;
    }
    m_probeNumber = next;
    m_probeTimer.start();
}

void SerialSettingsDialog::finishPortList()
{
    m_portCombo->blockSignals(true);
    m_portCombo->clear();
    m_portCombo->addItems(m_foundPorts);
    m_portCombo->blockSignals(false);
    stopPortList();
    showProfilePort();
}

void SerialSettingsDialog::stopPortList()
{
    if (!isBuildingPortList())
        return;
    m_probeTimer.stop();
    m_probeNumber = 0;
    QApplication::restoreOverrideCursor();
}

void SerialSettingsDialog::showProfilePort()
{
    int index = -1;
    for (int i = 0; i < m_portCombo->count() && index < 0; ++i)
        if (portNumberOf(m_portCombo->itemText(i)) == m_profile.ComPort)
            index = i;
    const QString entry = index >= 0 ? m_portCombo->itemText(index) : portEntry(m_profile.ComPort);
    m_portCombo->blockSignals(true);
    m_portCombo->setCurrentIndex(index);
    m_portCombo->setEditText(entry);
    m_portCombo->blockSignals(false);
    showDevice(m_profile.ComPort);
}

void SerialSettingsDialog::showDevice(int comNumber)
{
    const QString device = comNumber > 0 ? PlatformPaths::serialDeviceName(comNumber) : QString();
    m_portDeviceLabel->setText(device.isEmpty() ? QStringLiteral("(kein Gerät)") : device);
    showLineSettingsOwner(TcpAddress::isTcpDevice(device));
}

// A device server's line runs as the server is set up: the dialog's line settings are
// kept in the profile but shown disabled.
void SerialSettingsDialog::showLineSettingsOwner(bool deviceServer)
{
    m_deviceServerLabel->setVisible(deviceServer);
    for (QGroupBox *box : {m_baudBox, m_parityBox, m_dataBitsBox, m_stopBitsBox, m_flowControlBox})
        box->setEnabled(!deviceServer);
}

void SerialSettingsDialog::choosePort(int index)
{
    if (index < 0)
        return; // no entry selected: the port number stays
    m_profile.ComPort = portNumberOf(m_portCombo->itemText(index));
    showDevice(m_profile.ComPort);
}

void SerialSettingsDialog::save()
{
    takeLineSettings(m_profile);
    m_profile.AlwaysOn = m_alwaysOnCheck->isChecked();
    // Handshake characters under which nothing is received are refused; the dialog stays.
    if (const QString silenced = handshakeSilencesReception(m_profile); !silenced.isEmpty()) {
        MessageBox::error(this, silenced);
        return;
    }
    accept();
}

void SerialSettingsDialog::done(int result)
{
    // Closing, also by the title bar, ends a port list still being built.
    stopPortList();
    QDialog::done(result);
}
