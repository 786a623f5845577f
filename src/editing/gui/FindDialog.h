#pragma once

#include "editing/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Suchen": the search text and the options of a search. Created once; keeps its text and
// options between showings, and "Weiter suchen" searches with them.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString searchText() const;
    // Backward, match case and whole text, as the controls say.
    SearchOptions options() const;

private:
    QLineEdit *Edit1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
};
