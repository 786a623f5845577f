#include "platform/LockOwnerName.h"

#include <QCoreApplication>
#include <QFileInfo>

LockOwnerName::LockOwnerName()
{
    if (!QCoreApplication::instance())
        return;
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_saved = QCoreApplication::applicationName();
    if (executable.isEmpty() || executable == m_saved)
        return;
    QCoreApplication::setApplicationName(executable);
    m_changed = true;
}

LockOwnerName::~LockOwnerName()
{
    if (m_changed)
        QCoreApplication::setApplicationName(m_saved);
}
