#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder on a disk of its own, a few kilobytes large, that a test can fill up or make
// read-only: the disk-full and write-protected cases as the program really meets them (for
// root too, whom file permissions do not stop). Needs the right to mount (root); isValid()
// says whether the disk is there, so that a test can skip otherwise.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isValid() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills the disk until fewer than `freeBytes` are left.
    void fill(qint64 freeBytes = 0);
    // Makes the whole disk read-only.
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
