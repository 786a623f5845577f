#include "transfer/gui/ControlPresetChooser.h"

#include "library/gui/MessageBox.h"
#include "transfer/ControlPreset.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ControlPresetChooser::ControlPresetChooser(QWidget *parent) : QWidget(parent)
{
    auto *label = new QLabel(QStringLiteral("S&teuerung:"), this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("presetCombo"));
    m_combo->addItem(ControlPresets::CustomName);
    for (const ControlPreset &preset : ControlPresets::all())
        m_combo->addItem(preset.name);
    label->setBuddy(m_combo);
    m_sourceLabel = new QLabel(this);
    m_sourceLabel->setObjectName(QStringLiteral("presetSourceLabel"));
    m_sourceLabel->setWordWrap(true);
    m_sourceLabel->setMaximumWidth(520);
    QFont small = m_sourceLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_sourceLabel->setFont(small);
    m_sourceLabel->hide();

    auto *line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(m_combo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(line);
    layout->addWidget(m_sourceLabel);

    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { emit chosen(ControlPresets::find(m_combo->itemText(index))); });
}

void ControlPresetChooser::showMatch(const QString &name)
{
    m_combo->setCurrentText(name);
    const ControlPreset *preset = ControlPresets::find(name);
    m_sourceLabel->setText(preset ? QStringLiteral("Quelle: ") + preset->source : QString());
    m_sourceLabel->setVisible(preset != nullptr);
}

bool ControlPresetChooser::confirm(const ControlPreset &preset, const QList<PresetChange> &changes)
{
    if (changes.isEmpty())
        return true;
    const QString text = QStringLiteral("Die Steuerung »%1« ändert diese Einstellungen:\n\n%2\n\nÜbernehmen?")
                             .arg(preset.name, ControlPresets::changeList(changes));
    return MessageBox::question(this, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
