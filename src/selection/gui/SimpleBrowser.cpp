#include "selection/gui/SimpleBrowser.h"

#include <QFileDialog>

QString chooseProgramFile(QWidget *parent, const QString &startFolder, const QString &fileName,
                          const QString &defaultExt)
{
    QFileDialog dialog(parent, QStringLiteral("NC-Program wählen"), startFolder);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilters({QStringLiteral("NC-Programm (*.nc)"), QStringLiteral("Text-Datein (*.txt)"),
                           QStringLiteral("Alle Dateien (*)")});
    dialog.selectNameFilter(dialog.nameFilters().front());
    dialog.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}
