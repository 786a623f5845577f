#pragma once

#include "editing/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Ersetzen": search text, replacement and options. Closes with Accepted for "&OK" (replace
// one by one) and with ReplaceAllResult for "Alles ersetzen". Keeps its contents between
// showings.
class TReplacelDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ReplaceAllResult = 6;

    explicit TReplacelDialog(QWidget *parent = nullptr);

    QString searchText() const;
    QString replacement() const;
    // Backward, match case, whole words and whole text ("Mit Bestätigung"), as the controls say.
    SearchOptions options() const;

private:
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
};
