#pragma once

#include "editing/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Suchen": the search text and the options of a search. Created once; keeps its text and
// options between showings, and "Weiter suchen" searches with them.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QString searchText() const;
    // Backward, match case and whole text, as the controls say.
    SearchOptions options() const;

private:
    QLineEdit *m_searchEdit;
    QRadioButton *m_forwardRadio;
    QRadioButton *m_backwardRadio;
    // Labelled "&Schritweise" for historical reasons: capital and small letters differ.
    QCheckBox *m_matchCaseCheck;
    // Labelled "&Alles": the search starts at the beginning of the text (backward: the end).
    QCheckBox *m_fromStartCheck;
};
