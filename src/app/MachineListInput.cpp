/*
 * Turns a QComboBox into a machine-name field with inline completion. It owns no widget and is
 * parented to the combo. LastText holds the text last set by code or settled by the user, so
 * userChanged is sent only for changes the user made. Key presses set Deleting, so backspace,
 * delete or cut does not complete the name again. setMachines and addMachine change the list while
 * keeping the shown text.
 */
#include "app/MachineListInput.h"

#include "library/MachineSelection.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

MachineListInput::MachineListInput(QComboBox *combo) : QObject(combo), Combo(combo)
{
    Combo->setEditable(true);
    Combo->setInsertPolicy(QComboBox::NoInsert); // names enter the list only by definition
    Combo->setCompleter(nullptr);                // the completion below replaces Qt's own
    Combo->setDuplicatesEnabled(false);
    Combo->lineEdit()->installEventFilter(this);
    connect(Combo->lineEdit(), &QLineEdit::textEdited, this, &MachineListInput::onTextEdited);
    connect(Combo, &QComboBox::activated, this, &MachineListInput::onActivated);
}

void MachineListInput::setMachines(const QStringList &names)
{
    // The shown text is kept and put back, so rebuilding the list does not change the field.
    const QString text = Combo->currentText();
    Combo->clear();
    Combo->addItems(listedMachineNames(names));
    // setEditText does not send textEdited, so restoring the text sends no userChanged.
    setText(text);
}

void MachineListInput::addMachine(const QString &name)
{
    QStringList names = machines();
    if (containsMachineName(names, name))
        return;
    names << name;
    sortMachineNames(names);
    const QString text = Combo->currentText();
    // If the items are in sortMachineNames order, inserting at the new name's sorted index keeps
    // that order.
    Combo->insertItem(int(names.indexOf(name)), name);
    setText(text);
}

void MachineListInput::setText(const QString &name)
{
    LastText = name;
    Combo->setEditText(LastText);
}

QStringList MachineListInput::machines() const
{
    QStringList names;
    for (int i = 0; i < Combo->count(); ++i)
        names << Combo->itemText(i);
    return names;
}

bool MachineListInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Set on each key press; onTextEdited reads it once and resets it.
        Deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                   key->matches(QKeySequence::Cut);
    }
    return QObject::eventFilter(watched, event);
}

void MachineListInput::onTextEdited(const QString &text)
{
    QLineEdit *edit = Combo->lineEdit();
    const QString completed = Deleting ? QString() : completeMachineName(machines(), text);
    Deleting = false;
    if (!completed.isEmpty() && completed != text) {
        edit->setText(completed);
        // With typed "FR" completed to "FRAES1", setSelection(6, -4) selects "AES1" backwards,
        // leaving the cursor after "FR", so the next typed character replaces the suggested rest.
        edit->setSelection(int(completed.size()), int(text.size() - completed.size()));
    }
    LastText = edit->text();
    emit userChanged();
}

void MachineListInput::onActivated(int index)
{
    // Enter on a text that equals an entry also activates it; choosing what is already
    // shown changes nothing.
    const QString chosen = Combo->itemText(index);
    if (chosen == LastText)
        return;
    LastText = chosen;
    emit userChanged();
}
