/*
 * Builds the modal search dialog: a search text field, a forward/backward choice, two check boxes,
 * and OK and Cancel buttons that only accept or reject the dialog. The caller reads searchText()
 * and options() afterwards. The controls are children of the dialog, so a dialog that is kept and
 * shown again still holds the last text and settings.
 */
#include "editing/gui/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Suchen"));
    // Modal, so the windows behind it take no input until OK or Cancel closes it.
    setModal(true);

    auto *textBox = new QGroupBox(QStringLiteral("&Suchtext"), this);
    m_searchEdit = new QLineEdit(textBox);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    auto *textLayout = new QVBoxLayout(textBox);
    textLayout->addWidget(m_searchEdit);

    auto *optionBox = new QGroupBox(QStringLiteral("Such&optionen"), this);
    m_forwardRadio = new QRadioButton(QStringLiteral("Suchen &vorwärts"), optionBox);
    m_forwardRadio->setObjectName(QStringLiteral("forwardRadio"));
    // Forward is the default. Both radios share optionBox as their parent, so Qt keeps exactly one
    // of them checked, and options() only needs to read the backward one.
    m_forwardRadio->setChecked(true);
    m_backwardRadio = new QRadioButton(QStringLiteral("Suchen &rückwärts"), optionBox);
    m_backwardRadio->setObjectName(QStringLiteral("backwardRadio"));
    auto *line = new QFrame(optionBox);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_matchCaseCheck = new QCheckBox(QStringLiteral("&Schritweise"), optionBox);
    m_matchCaseCheck->setObjectName(QStringLiteral("matchCaseCheck"));
    m_fromStartCheck = new QCheckBox(QStringLiteral("&Alles"), optionBox);
    m_fromStartCheck->setObjectName(QStringLiteral("fromStartCheck"));
    auto *optionLayout = new QVBoxLayout(optionBox);
    optionLayout->addWidget(m_forwardRadio);
    optionLayout->addWidget(m_backwardRadio);
    optionLayout->addWidget(line);
    optionLayout->addWidget(m_matchCaseCheck);
    optionLayout->addWidget(m_fromStartCheck);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *okButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is pressed by Enter in the search field, so typing a text and
    // pressing Enter accepts the dialog.
    okButton->setDefault(true);
    QPushButton *cancelButton = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textBox);
    layout->addWidget(optionBox);
    layout->addWidget(buttons);
}

QString FindDialog::searchText() const
{
    return m_searchEdit->text();
}

SearchOptions FindDialog::options() const
{
    SearchOptions options;
    // Each option is read straight from its control when asked; wholeText comes from the "&Alles"
    // box.
    options.backward = m_backwardRadio->isChecked();
    options.matchCase = m_matchCaseCheck->isChecked();
    options.wholeText = m_fromStartCheck->isChecked();
    return options;
}
