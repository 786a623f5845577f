#include "selection/ExplorerFilter.h"

bool ExplorerListsFile(const QString &fileName, const QString &nameFilter, const QString &extensionFilter)
{
    if (nameFilter.isEmpty() || extensionFilter.isEmpty())
        return false;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    if (!extension.contains(extensionFilter, Qt::CaseSensitive))
        return false;
    return nameFilter.contains(QLatin1Char('*')) || fileName.contains(nameFilter, Qt::CaseSensitive);
}
