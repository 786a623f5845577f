#include "editing/FindUnit.h"

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFindDialog"));
    setWindowTitle(QStringLiteral("Suchen"));
}
