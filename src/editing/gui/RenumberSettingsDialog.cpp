#include "editing/gui/RenumberSettingsDialog.h"

#include "app/EnterKeyConfirms.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor Navy(0, 0, 128);

QSpinBox *NewSpinEdit(const QString &name, SpinRange range, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(range.Minimum, range.Maximum);
    QPalette palette = spin->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase)); // the info background
    palette.setColor(QPalette::Text, Navy);
    spin->setPalette(palette);
    return spin;
}

QToolButton *NewGlyphButton(const QString &name, QStyle::StandardPixmap glyph, const QString &hint,
                            QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TSortDialog::TSortDialog(MachineProfile &profile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Profile(profile)
{
    setObjectName(QStringLiteral("TSortDialog"));
    setWindowTitle(QStringLiteral("Sortieren"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Navy);
    palette.setColor(QPalette::Text, Navy);
    setPalette(palette);

    gbSortierung = new QGroupBox(this);
    gbSortierung->setObjectName(QStringLiteral("gbSortierung"));
    seLineStart = NewSpinEdit(QStringLiteral("seLineStart"), LineStartRange, gbSortierung);
    seLineStep = NewSpinEdit(QStringLiteral("seLineStep"), LineStepRange, gbSortierung);
    seLineSize = NewSpinEdit(QStringLiteral("seLineSize"), LineSizeRange, gbSortierung);
    seLineSpace = NewSpinEdit(QStringLiteral("seLineSpace"), LineSpaceRange, gbSortierung);
    cbLineFill = new QCheckBox(QStringLiteral("Auf Länge mit Nullen füllen"), gbSortierung);
    cbLineFill->setObjectName(QStringLiteral("cbLineFill"));
    // The form's own values; every showing replaces them with the profile's.
    seLineStart->setValue(10);
    seLineStep->setValue(10);
    seLineSize->setValue(4);
    seLineSpace->setValue(1);
    cbLineFill->setChecked(true);

    auto *fields = new QFormLayout(gbSortierung);
    fields->addRow(QStringLiteral("Startnummer beginnen bei"), seLineStart);
    fields->addRow(QStringLiteral("Schrittweite"), seLineStep);
    fields->addRow(QStringLiteral("Gesamtlänge"), seLineSize);
    fields->addRow(QStringLiteral("Leerzeichen am Ende"), seLineSpace);
    fields->addRow(cbLineFill);

    sbSave = NewGlyphButton(QStringLiteral("sbSave"), QStyle::SP_DialogSaveButton, QStringLiteral("Sichern"),
                            this);
    cbCancel = NewGlyphButton(QStringLiteral("cbCancel"), QStyle::SP_DialogCancelButton,
                              QStringLiteral("Abbrechen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbSave);
    buttons->addWidget(cbCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbSortierung);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(sbSave, &QToolButton::clicked, this, &TSortDialog::sbSaveClick);
    new EnterKeyConfirms(this, sbSave);
    connect(cbCancel, &QToolButton::clicked, this, &TSortDialog::cbCancelClick);
}

void TSortDialog::ShowProfileValues()
{
    seLineStart->setValue(SpinShownValue(Profile.LineStart, LineStartRange));
    seLineStep->setValue(SpinShownValue(Profile.LineStep, LineStepRange));
    seLineSize->setValue(SpinShownValue(Profile.LineSize, LineSizeRange));
    cbLineFill->setChecked(Profile.LineFill);
    seLineSpace->setValue(SpinShownValue(Profile.LineSpace, LineSpaceRange));
}

void TSortDialog::TakeOverValues()
{
    Profile.LineStart = SpinTextValue(seLineStart->cleanText(), LineStartRange);
    Profile.LineStep = SpinTextValue(seLineStep->cleanText(), LineStepRange);
    Profile.LineSize = SpinTextValue(seLineSize->cleanText(), LineSizeRange);
    Profile.LineFill = cbLineFill->isChecked();
    Profile.LineSpace = SpinTextValue(seLineSpace->cleanText(), LineSpaceRange);
}

void TSortDialog::sbSaveClick()
{
    accept();
}

void TSortDialog::cbCancelClick()
{
    reject();
}
