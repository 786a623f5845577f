#include "transfer/gui/SerialSettingsDialog.h"

#include "app/EnterKeyConfirms.h"
#include "platform/PlatformPaths.h"
#include "transfer/ComPort.h"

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

#include <cctype>
#include <limits>

namespace {

const QString PortEntryPrefix = QStringLiteral("Direct to COM");
constexpr int HighestPortNumber = 50;

// A radio group: a titled box whose buttons carry their index as id, laid out in columns
// that fill top to bottom.
QButtonGroup *AddRadioGroup(QGroupBox *box, const QStringList &captions, int columns)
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

void SetItemIndex(QButtonGroup *group, int index)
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

QString PortEntry(int number)
{
    return PortEntryPrefix + QString::number(number);
}

} // namespace

TComDialog::TComDialog(MachineProfile &profile, const TComPort &port, QWidget *parent)
    : QDialog(parent), Profile(profile), m_port(port)
{
    setObjectName(QStringLiteral("TComDialog"));
    setWindowTitle(QStringLiteral("Schnittstellen einstellen"));
    BuildControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize); // fixed dialog border

    m_probeTimer.setSingleShot(true);
    m_probeTimer.setInterval(0);
    connect(&m_probeTimer, &QTimer::timeout, this, &TComDialog::ProbeNextPort);
    // Only a pick from the list changes the port; setting the list or the text does not.
    connect(PortComboBox, &QComboBox::activated, this, &TComDialog::PortComboBoxChange);
    connect(sbSave, &QToolButton::clicked, this, &TComDialog::sbSaveClick);
    new EnterKeyConfirms(this, sbSave);
    connect(sbCancel, &QToolButton::clicked, this, &TComDialog::sbCancelClick);
}

TComDialog::~TComDialog()
{
    StopPortList(); // gives the cursor back
}

void TComDialog::BuildControls()
{
    auto *main = new QVBoxLayout(this);

    Comports = new QGroupBox(QStringLiteral("Schnittstelle"), this);
    Comports->setObjectName(QStringLiteral("Comports"));
    auto *portLayout = new QHBoxLayout(Comports);
    PortComboBox = new QComboBox(Comports);
    PortComboBox->setObjectName(QStringLiteral("PortComboBox"));
    // Editable so that a port missing from the list can be shown; not typed into.
    PortComboBox->setEditable(true);
    PortComboBox->lineEdit()->setReadOnly(true);
    PortComboBox->setMinimumContentsLength(16);
    PortDevice = new QLabel(Comports);
    PortDevice->setObjectName(QStringLiteral("PortDevice"));
    PortDevice->setMinimumWidth(140);
    portLayout->addWidget(PortComboBox);
    portLayout->addWidget(PortDevice, 1);
    main->addWidget(Comports);

    auto *line = new QHBoxLayout;
    Bauds = new QGroupBox(QStringLiteral("&Baudrate:"), this);
    Bauds->setObjectName(QStringLiteral("Bauds"));
    BaudButtons = AddRadioGroup(Bauds,
                                {QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                                 QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                                 QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                                 QStringLiteral("115200")},
                                2);
    Paritys = new QGroupBox(QStringLiteral("&Parität"), this);
    Paritys->setObjectName(QStringLiteral("Paritys"));
    ParityButtons = AddRadioGroup(Paritys,
                                  {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                                   QStringLiteral("Mark"), QStringLiteral("Space")},
                                  1);
    auto *bitsColumn = new QVBoxLayout;
    Databits = new QGroupBox(QStringLiteral("&Daten Bits:"), this);
    Databits->setObjectName(QStringLiteral("Databits"));
    DatabitsButtons = AddRadioGroup(
        Databits, {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5")}, 2);
    Stopbits = new QGroupBox(QStringLiteral("&Stop Bits:"), this);
    Stopbits->setObjectName(QStringLiteral("Stopbits"));
    StopbitsButtons = AddRadioGroup(Stopbits, {QStringLiteral("1"), QStringLiteral("2")}, 2);
    bitsColumn->addWidget(Databits);
    bitsColumn->addWidget(Stopbits);
    line->addWidget(Bauds);
    line->addWidget(Paritys);
    line->addLayout(bitsColumn);
    main->addLayout(line);

    FlowControlBox = new QGroupBox(QStringLiteral("&Fluss-Kontolle:"), this);
    FlowControlBox->setObjectName(QStringLiteral("FlowControlBox"));
    auto *flow = new QGridLayout(FlowControlBox);
    DTRRTS = new QCheckBox(QStringLiteral("DTR/DSR"), FlowControlBox);
    DTRRTS->setObjectName(QStringLiteral("DTRRTS"));
    RTSCTS = new QCheckBox(QStringLiteral("RTS/CTS"), FlowControlBox);
    RTSCTS->setObjectName(QStringLiteral("RTSCTS"));
    RTSCTS->setChecked(true);
    SoftwareXmit = new QCheckBox(QStringLiteral("Software-Transfer"), FlowControlBox);
    SoftwareXmit->setObjectName(QStringLiteral("SoftwareXmit"));
    SoftwareRcv = new QCheckBox(QStringLiteral("Software-Empfang"), FlowControlBox);
    SoftwareRcv->setObjectName(QStringLiteral("SoftwareRcv"));
    Edit1 = new QLineEdit(QStringLiteral("17"), FlowControlBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(QStringLiteral("19"), FlowControlBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    flow->addWidget(DTRRTS, 0, 0);
    flow->addWidget(RTSCTS, 1, 0);
    flow->addWidget(SoftwareXmit, 0, 1);
    flow->addWidget(SoftwareRcv, 1, 1);
    flow->addWidget(new QLabel(QStringLiteral("Xon char:"), FlowControlBox), 0, 2);
    flow->addWidget(Edit1, 0, 3);
    flow->addWidget(new QLabel(QStringLiteral("Xoff char:"), FlowControlBox), 1, 2);
    flow->addWidget(Edit2, 1, 3);
    main->addWidget(FlowControlBox);

    auto *buttons = new QHBoxLayout;
    sbSave = new QToolButton(this);
    sbSave->setObjectName(QStringLiteral("sbSave"));
    sbSave->setAutoRaise(true);
    sbSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sbSave->setIconSize(QSize(24, 24));
    sbSave->setToolTip(QStringLiteral("Speichern"));
    sbCancel = new QToolButton(this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    sbCancel->setAutoRaise(true);
    sbCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    sbCancel->setIconSize(QSize(24, 24));
    sbCancel->setToolTip(QStringLiteral("Abbrechen"));
    buttons->addStretch();
    buttons->addWidget(sbSave);
    buttons->addWidget(sbCancel);
    main->addLayout(buttons);
}

int TComDialog::BaudIndex(int baud)
{
    const int tenth = static_cast<quint16>(baud / 10); // the table holds 16-bit numbers
    for (int i = 0; i < 10; ++i)
        if (BaudTable[i] == tenth)
            return i;
    return DefaultBaudIndex;
}

int TComDialog::CharCodeFromText(const QString &text, int current)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == QLatin1Char(' '))
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+')))
        negative = text.at(at++) == QLatin1Char('-');
    int base = 10;
    if (text.mid(at, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        at += 2;
    } else if (at < text.size() &&
               (text.at(at) == QLatin1Char('$') || text.at(at).toLower() == QLatin1Char('x'))) {
        base = 16;
        at += 1;
    }
    const QString digits = text.mid(at);
    if (digits.isEmpty())
        return current;
    for (QChar c : digits)
        if (!(base == 16 ? std::isxdigit(c.unicode()) && c.unicode() < 128
                         : c.isDigit() && c.unicode() < 128))
            return current;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, base);
    // Only numbers that fit a 32-bit whole number are numbers.
    if (!ok || value > qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0))
        return current;
    return int((negative ? -value : value) & 0xFF);
}

void TComDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TComDialog::FormActivate()
{
    SetItemIndex(BaudButtons, BaudIndex(Profile.Baud));
    SetItemIndex(ParityButtons, int(Profile.Parity));
    SetItemIndex(DatabitsButtons, 8 - Profile.Databits);
    SetItemIndex(StopbitsButtons, Profile.Stopbits - 1);

    DTRRTS->setChecked(Profile.HWFlowOptions & HwUseDTR);
    RTSCTS->setChecked(Profile.HWFlowOptions & HwUseRTS);
    SoftwareXmit->setChecked(Profile.SWFlowOptions == SWFlowMode::Transmit ||
                             Profile.SWFlowOptions == SWFlowMode::Both);
    SoftwareRcv->setChecked(Profile.SWFlowOptions == SWFlowMode::Receive ||
                            Profile.SWFlowOptions == SWFlowMode::Both);

    Edit1->setText(QString::number(Profile.XonChar));
    Edit2->setText(QString::number(Profile.XoffChar));

    // The port list is built one port per pass of the event loop; meanwhile the profile's
    // port is shown, and the window can be moved, redrawn and even closed.
    ShowProfilePort();
    if (!IsBuildingPortList())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_foundPorts.clear();
    m_probeNumber = 1;
    m_probeTimer.start();
}

void TComDialog::ProbeNextPort()
{
    if (!IsBuildingPortList())
        return;
    if (m_port.ProbePort(m_probeNumber))
        m_foundPorts.append(PortEntry(m_probeNumber));
    if (++m_probeNumber > HighestPortNumber) {
        FinishPortList();
        return;
    }
    m_probeTimer.start();
}

void TComDialog::FinishPortList()
{
    PortComboBox->blockSignals(true);
    PortComboBox->clear();
    PortComboBox->addItems(m_foundPorts);
    PortComboBox->blockSignals(false);
    StopPortList();
    ShowProfilePort();
}

void TComDialog::StopPortList()
{
    if (!IsBuildingPortList())
        return;
    m_probeTimer.stop();
    m_probeNumber = 0;
    QApplication::restoreOverrideCursor();
}

void TComDialog::ShowProfilePort()
{
    const QString entry = PortEntry(Profile.ComPort);
    PortComboBox->blockSignals(true);
    PortComboBox->setCurrentIndex(PortComboBox->findText(entry));
    PortComboBox->setEditText(entry);
    PortComboBox->blockSignals(false);
    ShowDevice(Profile.ComPort);
}

void TComDialog::ShowDevice(int comNumber)
{
    const QString device = comNumber > 0 ? PlatformPaths::SerialDeviceName(comNumber) : QString();
    PortDevice->setText(device.isEmpty() ? QStringLiteral("(kein Gerät)") : device);
}

void TComDialog::PortComboBoxChange(int index)
{
    if (index < 0)
        return; // no entry selected: the port number stays
    const QString entry = PortComboBox->itemText(index);
    if (entry.contains(PortEntryPrefix))
        Profile.ComPort = entry.mid(PortEntryPrefix.size()).toInt();
    else
        Profile.ComPort = 0;
    ShowDevice(Profile.ComPort);
}

void TComDialog::sbSaveClick()
{
    if (BaudButtons->checkedId() >= 0)
        Profile.Baud = BaudTable[BaudButtons->checkedId()] * 10;
    if (ParityButtons->checkedId() >= 0)
        Profile.Parity = ParityKind(ParityButtons->checkedId());
    if (DatabitsButtons->checkedId() >= 0)
        Profile.Databits = 8 - DatabitsButtons->checkedId();
    if (StopbitsButtons->checkedId() >= 0)
        Profile.Stopbits = StopbitsButtons->checkedId() + 1;

    HWFlowOptionSet hardware = 0;
    if (DTRRTS->isChecked())
        hardware |= HwUseDTR | HwRequireDSR;
    if (RTSCTS->isChecked())
        hardware |= HwUseRTS | HwRequireCTS;
    Profile.HWFlowOptions = hardware;

    if (SoftwareXmit->isChecked() && SoftwareRcv->isChecked())
        Profile.SWFlowOptions = SWFlowMode::Both;
    else if (SoftwareXmit->isChecked())
        Profile.SWFlowOptions = SWFlowMode::Transmit;
    else if (SoftwareRcv->isChecked())
        Profile.SWFlowOptions = SWFlowMode::Receive;
    else
        Profile.SWFlowOptions = SWFlowMode::None;

    Profile.XonChar = CharCodeFromText(Edit1->text(), Profile.XonChar);
    Profile.XoffChar = CharCodeFromText(Edit2->text(), Profile.XoffChar);
    accept();
}

void TComDialog::sbCancelClick()
{
    reject();
}

void TComDialog::done(int result)
{
    // Closing, also by the title bar, ends a port list still being built.
    StopPortList();
    QDialog::done(result);
}
