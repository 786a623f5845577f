#include "editing/gui/ReplaceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TReplacelDialog::TReplacelDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(QStringLiteral("Ersetzen"));
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto *label1 = new QLabel(QStringLiteral("&Suchen nach"), this);
    label1->setBuddy(Edit1);
    auto *label2 = new QLabel(QStringLiteral("&Ersetzen durch"), this);
    label2->setBuddy(Edit2);
    auto *texts = new QFormLayout;
    texts->addRow(label1, Edit1);
    texts->addRow(label2, Edit2);

    auto *optionBox = new QGroupBox(QStringLiteral("Such&optionen"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), optionBox);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Nur ganze Wörter"), optionBox);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("Mit Bestätigung"), optionBox);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    auto *optionLayout = new QVBoxLayout(optionBox);
    optionLayout->addWidget(CheckBox1);
    optionLayout->addWidget(CheckBox2);
    optionLayout->addWidget(CheckBox3);

    auto *directionBox = new QGroupBox(QStringLiteral("&Richtung"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("&vorwärts"), directionBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("&rückwärts"), directionBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto *directionLayout = new QVBoxLayout(directionBox);
    directionLayout->addWidget(RadioButton1);
    directionLayout->addWidget(RadioButton2);
    directionLayout->addStretch();

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(optionBox);
    boxes->addWidget(directionBox);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *Button1 = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    QPushButton *Button2 = buttons->addButton(QStringLiteral("Alles ersetzen"), QDialogButtonBox::ActionRole);
    Button2->setObjectName(QStringLiteral("Button2"));
    QPushButton *Button3 = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { done(ReplaceAllResult); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(boxes);
    layout->addWidget(buttons);
}

QString TReplacelDialog::searchText() const
{
    return Edit1->text();
}

QString TReplacelDialog::replacement() const
{
    return Edit2->text();
}

SearchOptions TReplacelDialog::options() const
{
    SearchOptions options;
    options.matchCase = CheckBox1->isChecked();
    options.wholeWords = CheckBox2->isChecked();
    options.wholeText = CheckBox3->isChecked();
    options.backward = RadioButton2->isChecked();
    return options;
}
