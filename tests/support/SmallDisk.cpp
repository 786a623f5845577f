#include "SmallDisk.h"

#include <QFile>

#include <sys/mount.h>
#include <sys/statvfs.h>

SmallDisk::SmallDisk(int kilobytes)
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    m_mounted = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                                           options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill(qint64 freeBytes)
{
    QFile filler(m_dir.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    struct statvfs info
    {
    };
    const QByteArray block(512, 'F');
    while (::statvfs(QFile::encodeName(m_dir.path()).constData(), &info) == 0 &&
           qint64(info.f_bavail) * qint64(info.f_frsize) > freeBytes) {
        const qint64 room = qint64(info.f_bavail) * qint64(info.f_frsize) - freeBytes;
        if (filler.write(block.left(qMin<qint64>(block.size(), room))) <= 0)
            break;
    }
}

bool SmallDisk::makeReadOnly()
{
    return m_mounted && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                                MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
