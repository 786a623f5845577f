/*
 * Creates a hard link with the platform's own call, putting the Windows error number or the C
 * library's text into `error` when it fails.
 */
#include "platform/HardLink.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

bool createHardLink(const QString &existing, const QString &link, QString *error)
{
#ifdef Q_OS_WIN
    // CreateHardLinkW takes the new name first and the existing file second, the reverse order of
    // link().
    if (CreateHardLinkW(reinterpret_cast<const wchar_t *>(link.utf16()),
                        reinterpret_cast<const wchar_t *>(existing.utf16()), nullptr))
        return true;
    if (error)
        *error = QStringLiteral("Systemfehler %1").arg(GetLastError());
    return false;
#else
    if (::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}
