#include "app/MachineListInput.h"

#include "library/MachineSelection.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// Turns what the user types into capitals as it is typed.
class CapitalsValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

MachineListInput::MachineListInput(QComboBox *combo) : QObject(combo), Combo(combo)
{
    Combo->setEditable(true);
    Combo->setInsertPolicy(QComboBox::NoInsert); // names enter the list only by definition
    Combo->setCompleter(nullptr);                // the completion below replaces Qt's own
    Combo->setDuplicatesEnabled(true);
    Combo->lineEdit()->setValidator(new CapitalsValidator(Combo->lineEdit()));
    Combo->lineEdit()->installEventFilter(this);
    connect(Combo->lineEdit(), &QLineEdit::textEdited, this, &MachineListInput::onTextEdited);
    connect(Combo, &QComboBox::activated, this, &MachineListInput::onActivated);
    // Text set from elsewhere (the window-state store) is shown in capitals as well.
    connect(Combo, &QComboBox::editTextChanged, this, &MachineListInput::showInCapitals);
}

void MachineListInput::setMachines(const QStringList &names)
{
    const QString text = Combo->currentText();
    QStringList capitals;
    for (const QString &name : names)
        capitals << name.toUpper();
    std::sort(capitals.begin(), capitals.end());
    Combo->clear();
    Combo->addItems(capitals);
    setText(text);
}

void MachineListInput::addMachine(const QString &name)
{
    const QString capitals = name.toUpper();
    const QStringList names = machines();
    const auto place = std::upper_bound(names.begin(), names.end(), capitals);
    const QString text = Combo->currentText();
    Combo->insertItem(int(place - names.begin()), capitals);
    setText(text);
}

void MachineListInput::setText(const QString &name)
{
    LastText = name.toUpper();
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

void MachineListInput::showInCapitals(const QString &text)
{
    const QString capitals = text.toUpper();
    if (capitals == text)
        return;
    QLineEdit *edit = Combo->lineEdit();
    const int cursor = edit->cursorPosition();
    edit->setText(capitals);
    edit->setCursorPosition(cursor);
    if (LastText == text)
        LastText = capitals;
}
