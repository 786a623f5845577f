/*
 * Lays out the modal "Ersetzen" form: two text fields with mnemonic labels, a group of search
 * options, a forward or backward choice and three buttons. The caller tells the outcome from the
 * result code of exec(): Accepted for replacing one by one, ReplaceAllResult for replacing all, or
 * Rejected. It then reads searchText, replacement and options from the controls. The dialog object
 * stays alive, so the controls keep their contents for the next showing.
 */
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

ReplaceDialog::ReplaceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(QStringLiteral("Ersetzen"));
    setModal(true);

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_replacementEdit = new QLineEdit(this);
    m_replacementEdit->setObjectName(QStringLiteral("replacementEdit"));
    auto *searchLabel = new QLabel(QStringLiteral("&Suchen nach"), this);
    // setBuddy makes the label's mnemonic (Alt+S, and Alt+E below) move the focus into its field.
    searchLabel->setBuddy(m_searchEdit);
    auto *replacementLabel = new QLabel(QStringLiteral("&Ersetzen durch"), this);
    replacementLabel->setBuddy(m_replacementEdit);
    auto *texts = new QFormLayout;
    texts->addRow(searchLabel, m_searchEdit);
    texts->addRow(replacementLabel, m_replacementEdit);

    auto *optionBox = new QGroupBox(QStringLiteral("Such&optionen"), this);
    m_matchCaseCheck = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), optionBox);
    m_matchCaseCheck->setObjectName(QStringLiteral("matchCaseCheck"));
    m_wholeWordsCheck = new QCheckBox(QStringLiteral("Nur ganze Wörter"), optionBox);
    m_wholeWordsCheck->setObjectName(QStringLiteral("wholeWordsCheck"));
    m_fromStartCheck = new QCheckBox(QStringLiteral("Mit Bestätigung"), optionBox);
    m_fromStartCheck->setObjectName(QStringLiteral("fromStartCheck"));
    auto *optionLayout = new QVBoxLayout(optionBox);
    optionLayout->addWidget(m_matchCaseCheck);
    optionLayout->addWidget(m_wholeWordsCheck);
    optionLayout->addWidget(m_fromStartCheck);

    auto *directionBox = new QGroupBox(QStringLiteral("&Richtung"), this);
    m_forwardRadio = new QRadioButton(QStringLiteral("&vorwärts"), directionBox);
    m_forwardRadio->setObjectName(QStringLiteral("forwardRadio"));
    // Forward is preselected; both radio buttons share the group box as parent, so Qt keeps
    // exactly one of them checked.
    m_forwardRadio->setChecked(true);
    m_backwardRadio = new QRadioButton(QStringLiteral("&rückwärts"), directionBox);
    m_backwardRadio->setObjectName(QStringLiteral("backwardRadio"));
    auto *directionLayout = new QVBoxLayout(directionBox);
    directionLayout->addWidget(m_forwardRadio);
    directionLayout->addWidget(m_backwardRadio);
    directionLayout->addStretch();

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(optionBox);
    boxes->addWidget(directionBox);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *okButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is the one pressed by Enter in either text field.
    okButton->setDefault(true);
    QPushButton *replaceAllButton = buttons->addButton(QStringLiteral("&Alles ersetzen"),
                                                       QDialogButtonBox::ActionRole); // Alt+A, free here
    replaceAllButton->setObjectName(QStringLiteral("replaceAllButton"));
    QPushButton *cancelButton = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // done() with ReplaceAllResult ends exec() with a code that is neither Accepted (1) nor
    // Rejected (0), so the caller can tell the third button apart.
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { done(ReplaceAllResult); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(boxes);
    layout->addWidget(buttons);
}

QString ReplaceDialog::searchText() const
{
    return m_searchEdit->text();
}

QString ReplaceDialog::replacement() const
{
    return m_replacementEdit->text();
}

SearchOptions ReplaceDialog::options() const
{
    // Only the backward radio is read: the two radios are exclusive, so not backward means
    // forward. The check labelled "Mit Bestätigung" sets wholeText.
    SearchOptions options;
    options.matchCase = m_matchCaseCheck->isChecked();
    options.wholeWords = m_wholeWordsCheck->isChecked();
    options.wholeText = m_fromStartCheck->isChecked();
    options.backward = m_backwardRadio->isChecked();
    return options;
}
