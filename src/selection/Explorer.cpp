#include "selection/Explorer.h"

TdlgExplorer::TdlgExplorer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgExplorer"));
    setWindowTitle(QStringLiteral("Dateiauswahl"));
}
