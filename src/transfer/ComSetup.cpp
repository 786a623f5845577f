#include "transfer/ComSetup.h"

TComDialog::TComDialog(MachineProfile &profile, QWidget *parent) : QDialog(parent), Profile(profile)
{
    setObjectName(QStringLiteral("TComDialog"));
    setWindowTitle(QStringLiteral("Schnittstellen einstellen"));
}
