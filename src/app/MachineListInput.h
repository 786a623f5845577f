#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;

// Makes the machine list behave as the operator knows it: its entries sorted, each machine
// once and shown as it is stored (upper-casing would turn "Stoßmaschine" into a name that
// finds no settings); a typed character that makes the text the beginning of an entry
// completes the field to the first such entry (case ignored, as the store ignores it), with
// the completed part selected so that typing on replaces it. userChanged() reports only the
// user's changes: choosing another entry, and every keystroke. Text set by the program
// reports nothing.
class MachineListInput : public QObject
{
    Q_OBJECT
public:
    explicit MachineListInput(QComboBox *combo);

    // Replaces the entries by `names`, sorted, each machine once.
    void setMachines(const QStringList &names);
    // Adds one entry at its sorted place, unless the list holds the machine already.
    void addMachine(const QString &name);
    // Shows `name` without reporting a change.
    void setText(const QString &name);
    QStringList machines() const;

signals:
    void userChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void onActivated(int index);

    QComboBox *Combo;
    bool Deleting = false; // the keystroke being handled removes text: no completion then
    QString LastText;      // the text after the last change, by the user or the program
};
