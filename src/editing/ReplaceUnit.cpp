/*
 * Sets the replace dialog's object name and its window title.
 */
#include "editing/ReplaceUnit.h"

TReplacelDialog::TReplacelDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TReplacelDialog"));
    setWindowTitle(QStringLiteral("Ersetzen"));
}
