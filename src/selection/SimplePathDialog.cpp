#include "selection/SimplePathDialog.h"

TPathDialog::TPathDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPathDialog"));
    setWindowTitle(QStringLiteral("Verzeichnis wählen"));
}
