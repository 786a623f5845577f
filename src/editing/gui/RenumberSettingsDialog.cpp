/*
 * Builds the modal "Sortieren" form for block renumbering and moves its five values between a
 * MachineProfile copy and the controls. setProfile stores the whole profile and shows its values,
 * each clamped into its field's range. accept reads the controls back into that copy before the
 * dialog closes. So profile() holds the edited values after OK, while Cancel leaves the copy
 * exactly as it was handed in. The spin boxes get the tooltip background with navy text, and the
 * two icon buttons close the dialog.
 */
#include "editing/gui/RenumberSettingsDialog.h"

#include "library/gui/EnterKeyConfirms.h"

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

// A spin box limited to the given range, with the tooltip base colour as its field background and
// navy text, so the numbers stand apart from the form.
QSpinBox *newSpinEdit(const QString &name, SpinRange range, QWidget *parent)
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

// A flat tool button showing one of the parent style's standard icons, with its name as the
// tooltip; the parent must not be null, since its style supplies the icon.
QToolButton *newGlyphButton(const QString &name, QStyle::StandardPixmap glyph, const QString &hint,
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

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the system's close,
// minimize or maximize buttons, so the dialog ends through its own buttons or through Escape,
// which QDialog turns into reject.
RenumberSettingsDialog::RenumberSettingsDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RenumberSettingsDialog"));
    setWindowTitle(QStringLiteral("Sortieren"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Navy);
    palette.setColor(QPalette::Text, Navy);
    setPalette(palette);

    m_numberingBox = new QGroupBox(this);
    m_numberingBox->setObjectName(QStringLiteral("numberingBox"));
    m_startNumberSpin = newSpinEdit(QStringLiteral("startNumberSpin"), LineStartRange, m_numberingBox);
    m_stepSpin = newSpinEdit(QStringLiteral("stepSpin"), LineStepRange, m_numberingBox);
    m_widthSpin = newSpinEdit(QStringLiteral("widthSpin"), LineSizeRange, m_numberingBox);
    m_trailingBlanksSpin = newSpinEdit(QStringLiteral("trailingBlanksSpin"), LineSpaceRange, m_numberingBox);
    m_zeroFillCheck = new QCheckBox(QStringLiteral("Auf Länge mit Nullen füllen"), m_numberingBox);
    m_zeroFillCheck->setObjectName(QStringLiteral("zeroFillCheck"));
    // The form's own values; every showing replaces them with the profile's.
    m_startNumberSpin->setValue(10);
    m_stepSpin->setValue(10);
    m_widthSpin->setValue(4);
    m_trailingBlanksSpin->setValue(1);
    m_zeroFillCheck->setChecked(true);

    auto *fields = new QFormLayout(m_numberingBox);
    fields->addRow(QStringLiteral("Startnummer beginnen bei"), m_startNumberSpin);
    fields->addRow(QStringLiteral("Schrittweite"), m_stepSpin);
    fields->addRow(QStringLiteral("Gesamtlänge"), m_widthSpin);
    fields->addRow(QStringLiteral("Leerzeichen am Ende"), m_trailingBlanksSpin);
    fields->addRow(m_zeroFillCheck);

    m_saveButton = newGlyphButton(QStringLiteral("saveButton"), QStyle::SP_DialogSaveButton,
                                  QStringLiteral("Sichern"), this);
    m_cancelButton = newGlyphButton(QStringLiteral("cancelButton"), QStyle::SP_DialogCancelButton,
                                    QStringLiteral("Abbrechen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_numberingBox);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Save goes through the overridden accept, so the controls are taken over before the dialog
    // closes; Cancel calls reject directly and the copy keeps the values it was given.
    connect(m_saveButton, &QToolButton::clicked, this, &RenumberSettingsDialog::accept);
    new EnterKeyConfirms(this, m_saveButton);
    connect(m_cancelButton, &QToolButton::clicked, this, &QDialog::reject);
}

void RenumberSettingsDialog::setProfile(const MachineProfile &profile)
{
    // The whole profile is copied, so every field the form does not show comes back unchanged from
    // profile().
    m_profile = profile;
    showProfileValues();
}

MachineProfile RenumberSettingsDialog::profile() const
{
    return m_profile;
}

void RenumberSettingsDialog::showProfileValues()
{
    m_startNumberSpin->setValue(spinShownValue(m_profile.LineStart, LineStartRange));
    m_stepSpin->setValue(spinShownValue(m_profile.LineStep, LineStepRange));
    m_widthSpin->setValue(spinShownValue(m_profile.LineSize, LineSizeRange));
    m_zeroFillCheck->setChecked(m_profile.LineFill);
    m_trailingBlanksSpin->setValue(spinShownValue(m_profile.LineSpace, LineSpaceRange));
}

void RenumberSettingsDialog::takeOverValues()
{
    // Each number is parsed from the spin box's text without prefix or suffix and brought into its
    // field's range by spinTextValue; LineFill is taken straight from the check box.
    m_profile.LineStart = spinTextValue(m_startNumberSpin->cleanText(), LineStartRange);
    m_profile.LineStep = spinTextValue(m_stepSpin->cleanText(), LineStepRange);
    m_profile.LineSize = spinTextValue(m_widthSpin->cleanText(), LineSizeRange);
    m_profile.LineFill = m_zeroFillCheck->isChecked();
    m_profile.LineSpace = spinTextValue(m_trailingBlanksSpin->cleanText(), LineSpaceRange);
}

void RenumberSettingsDialog::accept()
{
    // The order matters: QDialog::accept ends exec(), and the caller reads profile() right after
    // it, so the copy must already hold the control values.
    takeOverValues();
    QDialog::accept();
}
