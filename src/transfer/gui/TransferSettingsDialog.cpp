#include "transfer/gui/TransferSettingsDialog.h"

#include "library/gui/EnterKeyConfirms.h"
#include "library/gui/MessageBox.h"
#include "platform/PlatformPaths.h"
#include "transfer/ControlPreset.h"
#include "transfer/gui/ControlPresetChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum Page { FoldersPage, TimingPage, SendPage, ReceivePage };

template <typename Widget> Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLineEdit *newEdit(const QString &name, QWidget *parent)
{
    return named(new QLineEdit(parent), name);
}

QSpinBox *newSpin(const QString &name, SpinRange range, QWidget *parent)
{
    auto *spin = named(new QSpinBox(parent), name);
    spin->setRange(range.Minimum, range.Maximum);
    return spin;
}

QCheckBox *newCheck(const QString &name, const QString &caption, QWidget *parent)
{
    return named(new QCheckBox(caption, parent), name);
}

QToolButton *newButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setAutoRaise(true);
    return button;
}

// One of the two labels that name the send line end: a caption in a large bold fixed-pitch
// font that changes on every click.
QToolButton *newLineEndLabel(const QString &name, QWidget *parent)
{
    auto *label = newButton(name, QString(), parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPointSize(16);
    label->setFont(font);
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("MMM"))); // also when blank
    label->setToolButtonStyle(Qt::ToolButtonTextOnly);
    label->setToolTip(QStringLiteral("Klicken zum Umschalten"));
    return label;
}

void setSpin(QSpinBox *spin, const QString &text)
{
    spin->setValue(text.toInt());
}

} // namespace

TransferSettingsDialog::TransferSettingsDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TransferSettingsDialog"));
    setWindowTitle(QStringLiteral("Transfer Konfiguration"));

    m_pages = named(new QTabWidget(this), QStringLiteral("pages"));
    m_pages->addTab(buildFoldersPage(), QStringLiteral("Verzeichnisse"));
    m_pages->addTab(buildTimingPage(), QStringLiteral("Synchronisierung"));
    m_pages->addTab(buildSendPage(), QStringLiteral("Senden"));
    m_pages->addTab(buildReceivePage(), QStringLiteral("Empfangen"));

    m_requestNameEdit = newEdit(QStringLiteral("requestNameEdit"), this);
    m_saveButton = newButton(QStringLiteral("saveButton"), QStringLiteral("Sichern"), this);
    m_cancelButton = newButton(QStringLiteral("cancelButton"), QStringLiteral("Abbrechen"), this);

    auto *request = new QFormLayout;
    request->addRow(QStringLiteral("Anfordern ohne %,O"), m_requestNameEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    m_presets = new ControlPresetChooser(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_presets);
    layout->addWidget(m_pages);
    layout->addLayout(request);
    layout->addLayout(buttons);

    connect(m_saveButton, &QToolButton::clicked, this, &TransferSettingsDialog::save);
    new EnterKeyConfirms(this, m_saveButton);
    connect(m_cancelButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_sourceFolderButton, &QToolButton::clicked, this, &TransferSettingsDialog::chooseSourceFolder);
    connect(m_groupFolderButton, &QToolButton::clicked, this, &TransferSettingsDialog::chooseGroupFolder);
    connect(m_logbookFolderButton, &QToolButton::clicked, this, &TransferSettingsDialog::chooseLogbookFolder);
    // toggled also fires when the program changes a box, which keeps the two exclusive then too.
    connect(m_receiveCrCheck, &QCheckBox::toggled, this, &TransferSettingsDialog::onReceiveCrToggled);
    connect(m_receiveLfCheck, &QCheckBox::toggled, this, &TransferSettingsDialog::onReceiveLfToggled);
    connect(m_lineEndFirst, &QToolButton::clicked, this, &TransferSettingsDialog::toggleFirstLineEnd);
    connect(m_lineEndSecond, &QToolButton::clicked, this, &TransferSettingsDialog::cycleSecondLineEnd);

    connect(m_presets, &ControlPresetChooser::chosen, this, &TransferSettingsDialog::choosePreset);
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textChanged, this, &TransferSettingsDialog::showMatchingPreset);
    for (QCheckBox *check : findChildren<QCheckBox *>())
        connect(check, &QCheckBox::toggled, this, &TransferSettingsDialog::showMatchingPreset);
    for (QToolButton *label : {m_lineEndFirst, m_lineEndSecond})
        connect(label, &QToolButton::clicked, this, &TransferSettingsDialog::showMatchingPreset);
    connect(m_saveNameCombo, &QComboBox::currentTextChanged, this,
            &TransferSettingsDialog::showMatchingPreset);

    // The form's own initial values; every showing replaces them with the profile's.
    m_startDelaySpin->setValue(10);
    m_extensionEdit->setText(QStringLiteral("D"));
    m_receiveLfCheck->setChecked(true);
}

QWidget *TransferSettingsDialog::buildFoldersPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const auto addRow = [&](int row, const QString &caption, QLineEdit *&edit, const QString &editName,
                            QToolButton *&button, const QString &buttonName) {
        edit = newEdit(editName, page);
        button = newButton(buttonName, QStringLiteral("..."), page);
        button->setToolTip(QStringLiteral("Verzeichnis wählen"));
        grid->addWidget(new QLabel(caption, page), 2 * row, 0, 1, 2);
        grid->addWidget(edit, 2 * row + 1, 0);
        grid->addWidget(button, 2 * row + 1, 1);
    };
    addRow(0, QStringLiteral("Programmquelle"), m_sourceFolderEdit, QStringLiteral("sourceFolderEdit"),
           m_sourceFolderButton, QStringLiteral("sourceFolderButton"));
    addRow(1, QStringLiteral("Gruppenverzeichnis"), m_groupFolderEdit, QStringLiteral("groupFolderEdit"),
           m_groupFolderButton, QStringLiteral("groupFolderButton"));
    addRow(2, QStringLiteral("Logbuchverzeichnis"), m_logbookFolderEdit, QStringLiteral("logbookFolderEdit"),
           m_logbookFolderButton, QStringLiteral("logbookFolderButton"));
    // How long the versions of each program are kept (the machine's programs, replaced by a
    // reception, a store, renumbering or a restore).
    auto *versions = new QGroupBox(QStringLiteral("Versionen"), page);
    auto *versionFields = new QFormLayout(versions);
    m_versionDaysSpin = named(new QSpinBox(versions), QStringLiteral("versionDaysSpin"));
    m_versionDaysSpin->setRange(0, 36500);
    m_versionDaysSpin->setSpecialValueText(QStringLiteral("0 = alle behalten"));
    m_versionDaysSpin->setToolTip(QStringLiteral("Jede Version der letzten Tage bleibt; 0 = alle behalten"));
    m_versionMinimumSpin = named(new QSpinBox(versions), QStringLiteral("versionMinimumSpin"));
    m_versionMinimumSpin->setRange(0, 100000);
    m_versionMinimumSpin->setToolTip(
        QStringLiteral("So viele der neuesten Versionen bleiben, wie alt sie auch sind"));
    versionFields->addRow(QStringLiteral("Versionen aufbewahren (Tage)"), m_versionDaysSpin);
    versionFields->addRow(QStringLiteral("Mindestens die letzten"), m_versionMinimumSpin);
    grid->addWidget(versions, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    grid->setColumnMinimumWidth(0, 360);
    return page;
}

QWidget *TransferSettingsDialog::buildTimingPage()
{
    auto *page = new QWidget;
    auto *send = new QGroupBox(QStringLiteral("Senden"), page);
    auto *receive = new QGroupBox(QStringLiteral("Empfangen"), page);
    m_startDelaySpin = newSpin(QStringLiteral("startDelaySpin"), StartDelayRange, send);
    m_sendDelaySpin = newSpin(QStringLiteral("sendDelaySpin"), SendDelayRange, send);
    m_lineDelaySpin = newSpin(QStringLiteral("lineDelaySpin"), LineDelayRange, send);
    m_stopDelaySpin = newSpin(QStringLiteral("stopDelaySpin"), StopDelayRange, receive);
    m_exitDelaySpin = newSpin(QStringLiteral("exitDelaySpin"), ExitDelayRange, receive);
    m_breakDelaySpin = newSpin(QStringLiteral("breakDelaySpin"), BreakDelayRange, receive);

    auto *sendFields = new QFormLayout(send);
    sendFields->addRow(QStringLiteral("Startverzögerung (s)"), m_startDelaySpin);
    sendFields->addRow(QStringLiteral("Folgeprogramm nach (s)"), m_sendDelaySpin);
    auto *lineDelay = new QWidget(send);
    auto *lineDelayRow = new QHBoxLayout(lineDelay);
    lineDelayRow->setContentsMargins(0, 0, 0, 0);
    m_lineDelaySpin->setParent(lineDelay);
    lineDelayRow->addWidget(m_lineDelaySpin);
    lineDelayRow->addWidget(new QLabel(QStringLiteral("0 = keine Verzögerung"), lineDelay));
    lineDelayRow->addStretch(1);
    sendFields->addRow(QStringLiteral("Zeilenverzögerung (55 ms)"), lineDelay);
    if (auto *caption = qobject_cast<QLabel *>(sendFields->labelForField(lineDelay)))
        caption->setBuddy(m_lineDelaySpin);
    auto *receiveFields = new QFormLayout(receive);
    receiveFields->addRow(QStringLiteral("Stopp bei Anforderung (s)"), m_stopDelaySpin);
    receiveFields->addRow(QStringLiteral("Warten auf Daten (s)"), m_exitDelaySpin);
    receiveFields->addRow(QStringLiteral("Empfang abbrechen (s)"), m_breakDelaySpin);

    auto *columns = new QHBoxLayout(page);
    columns->addWidget(send, 0, Qt::AlignTop);
    columns->addWidget(receive, 0, Qt::AlignTop);
    return page;
}

QWidget *TransferSettingsDialog::buildSendPage()
{
    auto *page = new QWidget;
    m_startControlCharsEdit = newEdit(QStringLiteral("startControlCharsEdit"), page);
    m_startCharEdit = newEdit(QStringLiteral("startCharEdit"), page);
    m_headerCountEdit = newEdit(QStringLiteral("headerCountEdit"), page);
    m_trailerCountEdit = newEdit(QStringLiteral("trailerCountEdit"), page);
    m_addNameCheck = newCheck(QStringLiteral("addNameCheck"),
                              QStringLiteral("Vordefinierten NC-Prog.-Namen in ( ) mitsenden"), page);
    m_lineEndFirst = newLineEndLabel(QStringLiteral("lineEndFirst"), page);
    m_lineEndSecond = newLineEndLabel(QStringLiteral("lineEndSecond"), page);
    m_sendNameEdit = newEdit(QStringLiteral("sendNameEdit"), page);
    m_endCharEdit = newEdit(QStringLiteral("endCharEdit"), page);
    m_endCharEdit->setMaxLength(2);
    m_endCharLineEndCheck = newCheck(QStringLiteral("endCharLineEndCheck"),
                                     QStringLiteral("Zusätzliches Zeichen mit Zeilenende abschließen"), page);

    auto *lineEnd = new QHBoxLayout;
    lineEnd->addWidget(m_lineEndFirst);
    lineEnd->addWidget(m_lineEndSecond);
    lineEnd->addStretch();

    auto *fields = new QFormLayout(page);
    fields->addRow(QStringLiteral("Start Controll Zeichen"), m_startControlCharsEdit);
    fields->addRow(QStringLiteral("NC-Programmstart beginnt bei"), m_startCharEdit);
    fields->addRow(QStringLiteral("Anzahl Ctl-Zeichen als Vorspann senden "), m_headerCountEdit);
    fields->addRow(QStringLiteral("Anzahl Ctl-Zeichen als Nachspann senden"), m_trailerCountEdit);
    fields->addRow(m_addNameCheck);
    fields->addRow(QStringLiteral("Zeilenende beim Senden festlegen"), lineEnd);
    fields->addRow(QStringLiteral("NC-Programmnummer festlegen (mit %, O, oder *)"), m_sendNameEdit);
    fields->addRow(QStringLiteral("Zusätzliches Zeichen am Ende senden"), m_endCharEdit);
    fields->addRow(m_endCharLineEndCheck);
    return page;
}

QWidget *TransferSettingsDialog::buildReceivePage()
{
    auto *page = new QWidget;
    m_cncNameStartEdit = newEdit(QStringLiteral("cncNameStartEdit"), page);
    m_cncNameEndEdit = newEdit(QStringLiteral("cncNameEndEdit"), page);
    m_programNameStartEdit = newEdit(QStringLiteral("programNameStartEdit"), page);
    m_programNameEndEdit = newEdit(QStringLiteral("programNameEndEdit"), page);
    m_searchNameEdit = newEdit(QStringLiteral("searchNameEdit"), page);
    m_searchExtensionEdit = newEdit(QStringLiteral("searchExtensionEdit"), page);
    m_extensionEdit = newEdit(QStringLiteral("extensionEdit"), page);
    auto *receiveLineEnd = new QGroupBox(QStringLiteral("Zeilenende beim Empfang"), page);
    m_receiveCrCheck = newCheck(QStringLiteral("receiveCrCheck"), QStringLiteral("Cr"), receiveLineEnd);
    m_receiveLfCheck = newCheck(QStringLiteral("receiveLfCheck"), QStringLiteral("Lf"), receiveLineEnd);
    m_removeBlanksCheck =
        newCheck(QStringLiteral("removeBlanksCheck"), QStringLiteral("Leerzeichen im Namen entfernen"), page);
    m_timeStampNameCheck = newCheck(QStringLiteral("timeStampNameCheck"),
                                    QStringLiteral("Zeitstempel als Prog.-Namen festlegen"), page);
    m_saveNameCombo = named(new QComboBox(page), QStringLiteral("saveNameCombo"));
    m_saveNameCombo->setEditable(true); // other schemes can be typed
    m_saveNameCombo->setInsertPolicy(QComboBox::NoInsert);
    m_saveNameCombo->addItems(
        {QStringLiteral("CNC"), QStringLiteral("CNC PRG"), QStringLiteral("PRG"), QStringLiteral("PRG CNC")});

    auto *boxes = new QHBoxLayout(receiveLineEnd);
    boxes->addWidget(m_receiveCrCheck);
    boxes->addWidget(m_receiveLfCheck);
    boxes->addStretch();
    const auto pair = [page](QLineEdit *from, QLineEdit *to) {
        auto *row = new QHBoxLayout;
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("-"), page));
        row->addWidget(to);
        return row;
    };

    auto *fields = new QFormLayout(page);
    fields->addRow(QStringLiteral("NC-Namen suchen von - bis"), pair(m_cncNameStartEdit, m_cncNameEndEdit));
    fields->addRow(QStringLiteral("Prog.-Namen suchen von - bis"),
                   pair(m_programNameStartEdit, m_programNameEndEdit));
    fields->addRow(QStringLiteral("Erweiterten Namen suchen"), m_searchNameEdit);
    fields->addRow(QStringLiteral("Erweiterte Endung suchen "), m_searchExtensionEdit);
    fields->addRow(QStringLiteral("Vordefinierte Namensendung"), m_extensionEdit);
    fields->addRow(receiveLineEnd);
    fields->addRow(m_removeBlanksCheck);
    fields->addRow(m_timeStampNameCheck);
    fields->addRow(QStringLiteral("Speichern unter"), m_saveNameCombo);
    return page;
}

void TransferSettingsDialog::setProfile(const MachineProfile &profile)
{
    m_profile = profile;
}

MachineProfile TransferSettingsDialog::profile() const
{
    return m_profile;
}

void TransferSettingsDialog::setFolderPicker(FolderPicker chooser)
{
    m_folderPicker = std::move(chooser);
}

void TransferSettingsDialog::showEvent(QShowEvent *event)
{
    // Filled once per showing: returning from the folder picker must not undo the user's edits.
    if (!event->spontaneous())
        fillFromProfile();
    QDialog::showEvent(event);
}

void TransferSettingsDialog::fillFromProfile()
{
    showControls(protocolControlsFromProfile(m_profile));
    m_versionDaysSpin->setValue(m_profile.VersionDays);
    m_versionMinimumSpin->setValue(m_profile.VersionMinimum);
    m_pages->setCurrentIndex(FoldersPage);
}

void TransferSettingsDialog::showControls(const ProtocolControls &c)
{
    m_sourceFolderEdit->setText(c.SourcePath);
    m_groupFolderEdit->setText(c.GroupPath);
    m_logbookFolderEdit->setText(c.LogPath);

    setSpin(m_startDelaySpin, c.StartDelay);
    setSpin(m_sendDelaySpin, c.SendDelay);
    setSpin(m_lineDelaySpin, c.LineDelay);
    setSpin(m_stopDelaySpin, c.StopDelay);
    setSpin(m_exitDelaySpin, c.ExitDelay);
    setSpin(m_breakDelaySpin, c.BreakDelay);

    m_startControlCharsEdit->setText(c.StartCtlChar);
    m_startCharEdit->setText(c.StartChar);
    m_headerCountEdit->setText(c.Header);
    m_trailerCountEdit->setText(c.Trailer);
    m_addNameCheck->setChecked(c.AddName);
    m_lineEndFirst->setText(c.LabelA);
    m_lineEndSecond->setText(c.LabelB);
    m_sendNameEdit->setText(c.SendName);
    // Two characters is the limit for typing; a longer stored value ("$25") is shown whole
    // rather than cut, so that an unchanged save keeps it.
    m_endCharEdit->setMaxLength(qMax(2, int(c.EndCharStr.size())));
    m_endCharEdit->setText(c.EndCharStr);
    m_endCharLineEndCheck->setChecked(c.CheckEndProg);

    m_cncNameStartEdit->setText(c.StartCncName);
    m_cncNameEndEdit->setText(c.EndCncName);
    m_programNameStartEdit->setText(c.StartPrgName);
    m_programNameEndEdit->setText(c.EndPrgName);
    m_searchNameEdit->setText(c.SearchName);
    m_searchExtensionEdit->setText(c.SearchExt);
    m_extensionEdit->setText(c.Extention);
    m_receiveCrCheck->setChecked(c.RcvCr);
    m_receiveLfCheck->setChecked(c.RcvLf);
    m_removeBlanksCheck->setChecked(c.ClearSpace);
    m_timeStampNameCheck->setChecked(c.FileTime);
    m_saveNameCombo->setCurrentText(c.SaveName);

    m_requestNameEdit->setText(c.RequestName);
    showMatchingPreset();
}

ProtocolControls TransferSettingsDialog::controls() const
{
    ProtocolControls c;
    c.SourcePath = m_sourceFolderEdit->text();
    c.GroupPath = m_groupFolderEdit->text();
    c.LogPath = m_logbookFolderEdit->text();

    c.StartDelay = m_startDelaySpin->cleanText();
    c.SendDelay = m_sendDelaySpin->cleanText();
    c.LineDelay = m_lineDelaySpin->cleanText();
    c.StopDelay = m_stopDelaySpin->cleanText();
    c.ExitDelay = m_exitDelaySpin->cleanText();
    c.BreakDelay = m_breakDelaySpin->cleanText();

    c.StartCtlChar = m_startControlCharsEdit->text();
    c.StartChar = m_startCharEdit->text();
    c.Header = m_headerCountEdit->text();
    c.Trailer = m_trailerCountEdit->text();
    c.AddName = m_addNameCheck->isChecked();
    c.LabelA = m_lineEndFirst->text();
    c.LabelB = m_lineEndSecond->text();
    c.SendName = m_sendNameEdit->text();
    c.EndCharStr = m_endCharEdit->text();
    c.CheckEndProg = m_endCharLineEndCheck->isChecked();

    c.StartCncName = m_cncNameStartEdit->text();
    c.EndCncName = m_cncNameEndEdit->text();
    c.StartPrgName = m_programNameStartEdit->text();
    c.EndPrgName = m_programNameEndEdit->text();
    c.SearchName = m_searchNameEdit->text();
    c.SearchExt = m_searchExtensionEdit->text();
    c.Extention = m_extensionEdit->text();
    c.RcvCr = m_receiveCrCheck->isChecked();
    c.RcvLf = m_receiveLfCheck->isChecked();
    c.ClearSpace = m_removeBlanksCheck->isChecked();
    c.FileTime = m_timeStampNameCheck->isChecked();
    c.SaveName = m_saveNameCombo->currentText();

    c.RequestName = m_requestNameEdit->text();
    return c;
}

void TransferSettingsDialog::save()
{
    m_profile.VersionDays = m_versionDaysSpin->value();
    m_profile.VersionMinimum = m_versionMinimumSpin->value();
    const ProtocolSaveResult result = saveProtocolControls(controls(), m_profile);
    if (!result.Ok) {
        MessageBox::error(this, result.Message);
        showField(result.Field);
        return; // the dialog stays open for the correction
    }
    accept();
}

void TransferSettingsDialog::showField(ProtocolField field)
{
    QWidget *widget = nullptr;
    switch (field) {
    case ProtocolField::Trailer:
        widget = m_trailerCountEdit;
        break;
    case ProtocolField::Header:
        widget = m_headerCountEdit;
        break;
    case ProtocolField::SourcePath:
        widget = m_sourceFolderEdit;
        break;
    case ProtocolField::GroupPath:
        widget = m_groupFolderEdit;
        break;
    case ProtocolField::LogPath:
        widget = m_logbookFolderEdit;
        break;
    case ProtocolField::StartChar:
        widget = m_startCharEdit;
        break;
    case ProtocolField::None:
        return;
    }
    const bool onSendPage = field == ProtocolField::Trailer || field == ProtocolField::Header ||
                            field == ProtocolField::StartChar;
    m_pages->setCurrentIndex(onSendPage ? SendPage : FoldersPage);
    widget->setFocus();
}

void TransferSettingsDialog::chooseFolder(QLineEdit *field)
{
    if (!m_folderPicker)
        return;
    const QString typed = field->text();
    QString folder = !typed.isEmpty() && QDir(typed).exists() ? typed : PlatformPaths::fileSystemRoot();
    if (m_folderPicker(folder))
        field->setText(folder);
}

void TransferSettingsDialog::chooseSourceFolder()
{
    chooseFolder(m_sourceFolderEdit);
}

void TransferSettingsDialog::chooseGroupFolder()
{
    chooseFolder(m_groupFolderEdit);
}

void TransferSettingsDialog::chooseLogbookFolder()
{
    chooseFolder(m_logbookFolderEdit);
}

void TransferSettingsDialog::onReceiveCrToggled(bool checked)
{
    m_receiveLfCheck->setChecked(!checked);
}

void TransferSettingsDialog::onReceiveLfToggled(bool checked)
{
    m_receiveCrCheck->setChecked(!checked);
}

void TransferSettingsDialog::toggleFirstLineEnd()
{
    m_lineEndFirst->setText(nextFirstLineEndName(m_lineEndFirst->text()));
}

void TransferSettingsDialog::cycleSecondLineEnd()
{
    m_lineEndSecond->setText(nextSecondLineEndName(m_lineEndSecond->text()));
}

void TransferSettingsDialog::choosePreset(const ControlPreset *preset)
{
    ProtocolControls settings = controls();
    if (preset && m_presets->confirm(*preset, ControlPresets::formatChanges(settings, *preset))) {
        ControlPresets::applyFormat(settings, *preset);
        showControls(settings); // shows the match as well
        return;
    }
    showMatchingPreset(); // also after "Eigene Einstellungen" or a cancel: nothing changed
}

void TransferSettingsDialog::showMatchingPreset()
{
    if (!m_presets)
        return; // still being built
    m_presets->showMatch(ControlPresets::formatMatch(controls()));
}
