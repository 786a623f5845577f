#include "editing/gui/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Suchen"));
    setModal(true);

    auto *textBox = new QGroupBox(QStringLiteral("&Suchtext"), this);
    Edit1 = new QLineEdit(textBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *textLayout = new QVBoxLayout(textBox);
    textLayout->addWidget(Edit1);

    auto *optionBox = new QGroupBox(QStringLiteral("Such&optionen"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("Suchen &vorwärts"), optionBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Suchen &rückwärts"), optionBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto *line = new QFrame(optionBox);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    CheckBox1 = new QCheckBox(QStringLiteral("&Schritweise"), optionBox);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("&Alles"), optionBox);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto *optionLayout = new QVBoxLayout(optionBox);
    optionLayout->addWidget(RadioButton1);
    optionLayout->addWidget(RadioButton2);
    optionLayout->addWidget(line);
    optionLayout->addWidget(CheckBox1);
    optionLayout->addWidget(CheckBox2);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *BitBtn1 = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    QPushButton *BitBtn2 = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textBox);
    layout->addWidget(optionBox);
    layout->addWidget(buttons);
}

QString TFindDialog::searchText() const
{
    return Edit1->text();
}

SearchOptions TFindDialog::options() const
{
    SearchOptions options;
    options.backward = RadioButton2->isChecked();
    options.matchCase = CheckBox1->isChecked();
    options.wholeText = CheckBox2->isChecked();
    return options;
}
