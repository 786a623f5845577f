#include "transfer/gui/TransferSettingsDialog.h"

#include "app/EnterKeyConfirms.h"
#include "library/gui/MessageBox.h"
#include "platform/PlatformPaths.h"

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

template <typename Widget> Widget *Named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLineEdit *NewEdit(const QString &name, QWidget *parent)
{
    return Named(new QLineEdit(parent), name);
}

QSpinBox *NewSpin(const QString &name, SpinRange range, QWidget *parent)
{
    auto *spin = Named(new QSpinBox(parent), name);
    spin->setRange(range.Minimum, range.Maximum);
    return spin;
}

QCheckBox *NewCheck(const QString &name, const QString &caption, QWidget *parent)
{
    return Named(new QCheckBox(caption, parent), name);
}

QToolButton *NewButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setText(caption);
    button->setAutoRaise(true);
    return button;
}

// One of the two labels that name the send line end: a caption in a large bold fixed-pitch
// font that changes on every click.
QToolButton *NewLineEndLabel(const QString &name, QWidget *parent)
{
    auto *label = NewButton(name, QString(), parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPointSize(16);
    label->setFont(font);
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("MMM"))); // also when blank
    label->setToolButtonStyle(Qt::ToolButtonTextOnly);
    label->setToolTip(QStringLiteral("Klicken zum Umschalten"));
    return label;
}

void SetSpin(QSpinBox *spin, const QString &text)
{
    spin->setValue(text.toInt());
}

} // namespace

TProtocol::TProtocol(MachineProfile &profile, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Profile(profile)
{
    setObjectName(QStringLiteral("TProtocol"));
    setWindowTitle(QStringLiteral("Transfer Konfiguration"));

    PageControl = Named(new QTabWidget(this), QStringLiteral("PageControl"));
    PageControl->addTab(BuildFoldersPage(), QStringLiteral("Verzeichnisse"));
    PageControl->addTab(BuildTimingPage(), QStringLiteral("Synchronisierung"));
    PageControl->addTab(BuildSendPage(), QStringLiteral("Senden"));
    PageControl->addTab(BuildReceivePage(), QStringLiteral("Empfangen"));

    EditReqFileName = NewEdit(QStringLiteral("EditReqFileName"), this);
    sbSaveSetup = NewButton(QStringLiteral("sbSaveSetup"), QStringLiteral("Sichern"), this);
    sbCancelSetup = NewButton(QStringLiteral("sbCancelSetup"), QStringLiteral("Abbrechen"), this);

    auto *request = new QFormLayout;
    request->addRow(QStringLiteral("Anfordern ohne %,O"), EditReqFileName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbSaveSetup);
    buttons->addWidget(sbCancelSetup);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(request);
    layout->addLayout(buttons);

    connect(sbSaveSetup, &QToolButton::clicked, this, &TProtocol::sbSaveSetupClick);
    new EnterKeyConfirms(this, sbSaveSetup);
    connect(sbCancelSetup, &QToolButton::clicked, this, &TProtocol::sbCancelSetupClick);
    connect(ButtonQuelle, &QToolButton::clicked, this, &TProtocol::ButtonQuelleClick);
    connect(ButtonGruppe, &QToolButton::clicked, this, &TProtocol::ButtonGruppeClick);
    connect(ButtonLogBuch, &QToolButton::clicked, this, &TProtocol::ButtonLogBuchClick);
    // toggled also fires when the program changes a box, which keeps the two exclusive then too.
    connect(CheckBoxRcvCr, &QCheckBox::toggled, this, &TProtocol::CheckBoxRcvCrClick);
    connect(CheckBoxRcvLf, &QCheckBox::toggled, this, &TProtocol::CheckBoxRcvLfClick);
    connect(Label_a, &QToolButton::clicked, this, &TProtocol::Label_aClick);
    connect(Label_b, &QToolButton::clicked, this, &TProtocol::Label_bClick);

    // The form's own initial values; every showing replaces them with the profile's.
    SpinEditStartDelay->setValue(10);
    EditExtention->setText(QStringLiteral("D"));
    CheckBoxRcvLf->setChecked(true);
}

QWidget *TProtocol::BuildFoldersPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const auto addRow = [&](int row, const QString &caption, QLineEdit *&edit, const QString &editName,
                            QToolButton *&button, const QString &buttonName) {
        edit = NewEdit(editName, page);
        button = NewButton(buttonName, QStringLiteral("..."), page);
        button->setToolTip(QStringLiteral("Verzeichnis wählen"));
        grid->addWidget(new QLabel(caption, page), 2 * row, 0, 1, 2);
        grid->addWidget(edit, 2 * row + 1, 0);
        grid->addWidget(button, 2 * row + 1, 1);
    };
    addRow(0, QStringLiteral("Programmquelle"), EditQuelle, QStringLiteral("EditQuelle"), ButtonQuelle,
           QStringLiteral("ButtonQuelle"));
    addRow(1, QStringLiteral("Gruppenverzeichnis"), EditGruppe, QStringLiteral("EditGruppe"), ButtonGruppe,
           QStringLiteral("ButtonGruppe"));
    addRow(2, QStringLiteral("Logbuchverzeichnis"), EditLogbuch, QStringLiteral("EditLogbuch"), ButtonLogBuch,
           QStringLiteral("ButtonLogBuch"));
    grid->setRowStretch(6, 1);
    grid->setColumnMinimumWidth(0, 360);
    return page;
}

QWidget *TProtocol::BuildTimingPage()
{
    auto *page = new QWidget;
    auto *send = new QGroupBox(QStringLiteral("Senden"), page);
    auto *receive = new QGroupBox(QStringLiteral("Empfangen"), page);
    SpinEditStartDelay = NewSpin(QStringLiteral("SpinEditStartDelay"), StartDelayRange, send);
    SpinEditSendDelay = NewSpin(QStringLiteral("SpinEditSendDelay"), SendDelayRange, send);
    SpinEditLineDelay = NewSpin(QStringLiteral("SpinEditLineDelay"), LineDelayRange, send);
    SpinEditStopDelay = NewSpin(QStringLiteral("SpinEditStopDelay"), StopDelayRange, receive);
    SpinEditExitDelay = NewSpin(QStringLiteral("SpinEditExitDelay"), ExitDelayRange, receive);
    SpinEditBreakDelay = NewSpin(QStringLiteral("SpinEditBreakDelay"), BreakDelayRange, receive);

    auto *sendFields = new QFormLayout(send);
    sendFields->addRow(QStringLiteral("Startverzögerung (s)"), SpinEditStartDelay);
    sendFields->addRow(QStringLiteral("Folgeprogramm nach (s)"), SpinEditSendDelay);
    sendFields->addRow(QStringLiteral("Zeilenverzögerung (55 ms)"), SpinEditLineDelay);
    auto *receiveFields = new QFormLayout(receive);
    receiveFields->addRow(QStringLiteral("Stopp bei Anforderung (s)"), SpinEditStopDelay);
    receiveFields->addRow(QStringLiteral("Warten auf Daten (s)"), SpinEditExitDelay);
    receiveFields->addRow(QStringLiteral("Empfang abbrechen (s)"), SpinEditBreakDelay);

    auto *columns = new QHBoxLayout(page);
    columns->addWidget(send, 0, Qt::AlignTop);
    columns->addWidget(receive, 0, Qt::AlignTop);
    return page;
}

QWidget *TProtocol::BuildSendPage()
{
    auto *page = new QWidget;
    editStartCtlChar = NewEdit(QStringLiteral("editStartCtlChar"), page);
    editStartChar = NewEdit(QStringLiteral("editStartChar"), page);
    EditHeader = NewEdit(QStringLiteral("EditHeader"), page);
    EditTrailer = NewEdit(QStringLiteral("EditTrailer"), page);
    CheckBoxAddName = NewCheck(QStringLiteral("CheckBoxAddName"),
                               QStringLiteral("Vordefinierten NC-Prog.-Namen in ( ) mitsenden"), page);
    Label_a = NewLineEndLabel(QStringLiteral("Label_a"), page);
    Label_b = NewLineEndLabel(QStringLiteral("Label_b"), page);
    EditSendName = NewEdit(QStringLiteral("EditSendName"), page);
    EditEndChar = NewEdit(QStringLiteral("EditEndChar"), page);
    EditEndChar->setMaxLength(2);
    CheckBoxEndProg = NewCheck(QStringLiteral("CheckBoxEndProg"),
                               QStringLiteral("Zusätzliches Zeichen mit Zeilenende abschließen"), page);

    auto *lineEnd = new QHBoxLayout;
    lineEnd->addWidget(Label_a);
    lineEnd->addWidget(Label_b);
    lineEnd->addStretch();

    auto *fields = new QFormLayout(page);
    fields->addRow(QStringLiteral("Start Controll Zeichen"), editStartCtlChar);
    fields->addRow(QStringLiteral("NC-Programmstart beginnt bei"), editStartChar);
    fields->addRow(QStringLiteral("Anzahl Ctl-Zeichen als Vorspann senden "), EditHeader);
    fields->addRow(QStringLiteral("Anzahl Ctl-Zeichen als Nachspann senden"), EditTrailer);
    fields->addRow(CheckBoxAddName);
    fields->addRow(QStringLiteral("Zeilenende beim Senden festlegen"), lineEnd);
    fields->addRow(QStringLiteral("NC-Programmnummer festlegen (mit %, O, oder *)"), EditSendName);
    fields->addRow(QStringLiteral("Zusätzliches Zeichen am Ende senden"), EditEndChar);
    fields->addRow(CheckBoxEndProg);
    return page;
}

QWidget *TProtocol::BuildReceivePage()
{
    auto *page = new QWidget;
    EditStartCncName = NewEdit(QStringLiteral("EditStartCncName"), page);
    EditEndCncName = NewEdit(QStringLiteral("EditEndCncName"), page);
    EditStartPrgName = NewEdit(QStringLiteral("EditStartPrgName"), page);
    EditEndPrgName = NewEdit(QStringLiteral("EditEndPrgName"), page);
    EditSearchName = NewEdit(QStringLiteral("EditSearchName"), page);
    EditSearchExt = NewEdit(QStringLiteral("EditSearchExt"), page);
    EditExtention = NewEdit(QStringLiteral("EditExtention"), page);
    auto *receiveLineEnd = new QGroupBox(QStringLiteral("Zeilenende beim Empfang"), page);
    CheckBoxRcvCr = NewCheck(QStringLiteral("CheckBoxRcvCr"), QStringLiteral("Cr"), receiveLineEnd);
    CheckBoxRcvLf = NewCheck(QStringLiteral("CheckBoxRcvLf"), QStringLiteral("Lf"), receiveLineEnd);
    CheckBoxClearSp =
        NewCheck(QStringLiteral("CheckBoxClearSp"), QStringLiteral("Leerzeichen im Namen entfernen"), page);
    CheckBoxFileTime = NewCheck(QStringLiteral("CheckBoxFileTime"),
                                QStringLiteral("Zeitstempel als Prog.-Namen festlegen"), page);
    ComboBoxSaveName = Named(new QComboBox(page), QStringLiteral("ComboBoxSaveName"));
    ComboBoxSaveName->setEditable(true); // other schemes can be typed
    ComboBoxSaveName->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxSaveName->addItems(
        {QStringLiteral("CNC"), QStringLiteral("CNC PRG"), QStringLiteral("PRG"), QStringLiteral("PRG CNC")});

    auto *boxes = new QHBoxLayout(receiveLineEnd);
    boxes->addWidget(CheckBoxRcvCr);
    boxes->addWidget(CheckBoxRcvLf);
    boxes->addStretch();
    const auto pair = [page](QLineEdit *from, QLineEdit *to) {
        auto *row = new QHBoxLayout;
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("-"), page));
        row->addWidget(to);
        return row;
    };

    auto *fields = new QFormLayout(page);
    fields->addRow(QStringLiteral("NC-Namen suchen von - bis"), pair(EditStartCncName, EditEndCncName));
    fields->addRow(QStringLiteral("Prog.-Namen suchen von - bis"), pair(EditStartPrgName, EditEndPrgName));
    fields->addRow(QStringLiteral("Erweiterten Namen suchen"), EditSearchName);
    fields->addRow(QStringLiteral("Erweiterte Endung suchen "), EditSearchExt);
    fields->addRow(QStringLiteral("Vordefinierte Namensendung"), EditExtention);
    fields->addRow(receiveLineEnd);
    fields->addRow(CheckBoxClearSp);
    fields->addRow(CheckBoxFileTime);
    fields->addRow(QStringLiteral("Speichern unter"), ComboBoxSaveName);
    return page;
}

void TProtocol::SetFolderChooser(FolderChooser chooser)
{
    ChooseFolderHook = std::move(chooser);
}

void TProtocol::showEvent(QShowEvent *event)
{
    // Filled once per showing: returning from the folder picker must not undo the user's edits.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TProtocol::FormActivate()
{
    ShowControls(ProtocolControlsFromProfile(Profile));
    PageControl->setCurrentIndex(FoldersPage);
}

void TProtocol::ShowControls(const ProtocolControls &c)
{
    EditQuelle->setText(c.SourcePath);
    EditGruppe->setText(c.GroupPath);
    EditLogbuch->setText(c.LogPath);

    SetSpin(SpinEditStartDelay, c.StartDelay);
    SetSpin(SpinEditSendDelay, c.SendDelay);
    SetSpin(SpinEditLineDelay, c.LineDelay);
    SetSpin(SpinEditStopDelay, c.StopDelay);
    SetSpin(SpinEditExitDelay, c.ExitDelay);
    SetSpin(SpinEditBreakDelay, c.BreakDelay);

    editStartCtlChar->setText(c.StartCtlChar);
    editStartChar->setText(c.StartChar);
    EditHeader->setText(c.Header);
    EditTrailer->setText(c.Trailer);
    CheckBoxAddName->setChecked(c.AddName);
    Label_a->setText(c.LabelA);
    Label_b->setText(c.LabelB);
    EditSendName->setText(c.SendName);
    // Two characters is the limit for typing; a longer stored value ("$25") is shown whole
    // rather than cut, so that an unchanged save keeps it.
    EditEndChar->setMaxLength(qMax(2, int(c.EndCharStr.size())));
    EditEndChar->setText(c.EndCharStr);
    CheckBoxEndProg->setChecked(c.CheckEndProg);

    EditStartCncName->setText(c.StartCncName);
    EditEndCncName->setText(c.EndCncName);
    EditStartPrgName->setText(c.StartPrgName);
    EditEndPrgName->setText(c.EndPrgName);
    EditSearchName->setText(c.SearchName);
    EditSearchExt->setText(c.SearchExt);
    EditExtention->setText(c.Extention);
    CheckBoxRcvCr->setChecked(c.RcvCr);
    CheckBoxRcvLf->setChecked(c.RcvLf);
    CheckBoxClearSp->setChecked(c.ClearSpace);
    CheckBoxFileTime->setChecked(c.FileTime);
    ComboBoxSaveName->setCurrentText(c.SaveName);

    EditReqFileName->setText(c.RequestName);
}

ProtocolControls TProtocol::Controls() const
{
    ProtocolControls c;
    c.SourcePath = EditQuelle->text();
    c.GroupPath = EditGruppe->text();
    c.LogPath = EditLogbuch->text();

    c.StartDelay = SpinEditStartDelay->cleanText();
    c.SendDelay = SpinEditSendDelay->cleanText();
    c.LineDelay = SpinEditLineDelay->cleanText();
    c.StopDelay = SpinEditStopDelay->cleanText();
    c.ExitDelay = SpinEditExitDelay->cleanText();
    c.BreakDelay = SpinEditBreakDelay->cleanText();

    c.StartCtlChar = editStartCtlChar->text();
    c.StartChar = editStartChar->text();
    c.Header = EditHeader->text();
    c.Trailer = EditTrailer->text();
    c.AddName = CheckBoxAddName->isChecked();
    c.LabelA = Label_a->text();
    c.LabelB = Label_b->text();
    c.SendName = EditSendName->text();
    c.EndCharStr = EditEndChar->text();
    c.CheckEndProg = CheckBoxEndProg->isChecked();

    c.StartCncName = EditStartCncName->text();
    c.EndCncName = EditEndCncName->text();
    c.StartPrgName = EditStartPrgName->text();
    c.EndPrgName = EditEndPrgName->text();
    c.SearchName = EditSearchName->text();
    c.SearchExt = EditSearchExt->text();
    c.Extention = EditExtention->text();
    c.RcvCr = CheckBoxRcvCr->isChecked();
    c.RcvLf = CheckBoxRcvLf->isChecked();
    c.ClearSpace = CheckBoxClearSp->isChecked();
    c.FileTime = CheckBoxFileTime->isChecked();
    c.SaveName = ComboBoxSaveName->currentText();

    c.RequestName = EditReqFileName->text();
    return c;
}

void TProtocol::sbSaveSetupClick()
{
    const ProtocolSaveResult result = SaveProtocolControls(Controls(), Profile);
    if (!result.Ok) {
        MessageBox::error(this, result.Message);
        ShowField(result.Field);
        return; // the dialog stays open for the correction
    }
    accept();
}

void TProtocol::ShowField(ProtocolField field)
{
    QWidget *widget = nullptr;
    switch (field) {
    case ProtocolField::Trailer:
        widget = EditTrailer;
        break;
    case ProtocolField::Header:
        widget = EditHeader;
        break;
    case ProtocolField::SourcePath:
        widget = EditQuelle;
        break;
    case ProtocolField::GroupPath:
        widget = EditGruppe;
        break;
    case ProtocolField::LogPath:
        widget = EditLogbuch;
        break;
    case ProtocolField::None:
        return;
    }
    const bool onSendPage = field == ProtocolField::Trailer || field == ProtocolField::Header;
    PageControl->setCurrentIndex(onSendPage ? SendPage : FoldersPage);
    widget->setFocus();
}

void TProtocol::sbCancelSetupClick()
{
    reject();
}

void TProtocol::ChooseFolder(QLineEdit *field)
{
    if (!ChooseFolderHook)
        return;
    const QString typed = field->text();
    QString folder = !typed.isEmpty() && QDir(typed).exists() ? typed : PlatformPaths::FileSystemRoot();
    if (ChooseFolderHook(folder))
        field->setText(folder);
}

void TProtocol::ButtonQuelleClick()
{
    ChooseFolder(EditQuelle);
}

void TProtocol::ButtonGruppeClick()
{
    ChooseFolder(EditGruppe);
}

void TProtocol::ButtonLogBuchClick()
{
    ChooseFolder(EditLogbuch);
}

void TProtocol::CheckBoxRcvCrClick(bool checked)
{
    CheckBoxRcvLf->setChecked(!checked);
}

void TProtocol::CheckBoxRcvLfClick(bool checked)
{
    CheckBoxRcvCr->setChecked(!checked);
}

void TProtocol::Label_aClick()
{
    Label_a->setText(NextFirstLineEndName(Label_a->text()));
}

void TProtocol::Label_bClick()
{
    Label_b->setText(NextSecondLineEndName(Label_b->text()));
}
