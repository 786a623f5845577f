#pragma once

#include "editing/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Ersetzen": search text, replacement and options. Closes with Accepted for "&OK" (replace
// one by one) and with ReplaceAllResult for "Alles ersetzen". Keeps its contents between
// showings.
class ReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ReplaceAllResult = 6;

    explicit ReplaceDialog(QWidget *parent = nullptr);

    QString searchText() const;
    QString replacement() const;
    // Backward, match case, whole words and whole text ("Mit Bestätigung"), as the controls say.
    SearchOptions options() const;

private:
    QLineEdit *m_searchEdit;
    QLineEdit *m_replacementEdit;
    QCheckBox *m_matchCaseCheck;
    QCheckBox *m_wholeWordsCheck;
    // Labelled "Mit Bestätigung" for historical reasons: starts at the beginning of the text.
    QCheckBox *m_fromStartCheck;
    QRadioButton *m_forwardRadio;
    QRadioButton *m_backwardRadio;
};
