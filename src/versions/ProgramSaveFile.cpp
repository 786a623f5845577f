#include "versions/ProgramSaveFile.h"

#include "versions/ProgramVersions.h"

#include <QFileInfo>

#include <cstring>

ProgramSaveFile::ProgramSaveFile(const QString &path, const VersionKeeping &keeping)
    : QSaveFile(path), m_keeping(keeping), m_old(path)
{
}

bool ProgramSaveFile::open(OpenMode mode)
{
    m_hadFile = QFileInfo(fileName()).isFile();
    m_same = m_keeping.Enabled && m_hadFile && m_old.open(QIODevice::ReadOnly);
    m_origin = m_keeping.Origin;
    return QSaveFile::open(mode);
}

qint64 ProgramSaveFile::writeData(const char *data, qint64 length)
{
    const qint64 written = QSaveFile::writeData(data, length);
    qint64 done = 0;
    if (m_same && written > 0 && m_old.pos() == 0 && m_keeping.IgnoreReceptionHeader) {
        // Two reception header lines stand for each other: they differ in the time only.
        const char *end = static_cast<const char *>(std::memchr(data, '\n', size_t(written)));
        const qint64 header = end ? end - data + 1 : 0;
        const QByteArray old = header > 0 ? m_old.read(header) : QByteArray();
        m_same = header > 4 && std::memcmp(data, "{---", 4) == 0 && old.size() == header &&
                 old.startsWith("{---") && old.endsWith('\n');
        done = header;
    }
    // Compared piece by piece with the old file, and after the first difference not at all:
    // a program that differs early costs next to nothing.
    constexpr qint64 Piece = 64 * 1024;
    for (; m_same && done < written; done += Piece) {
        const qint64 size = qMin(Piece, written - done);
        m_compareBuffer.resize(size);
        m_same = m_old.read(m_compareBuffer.data(), size) == size &&
                 std::memcmp(m_compareBuffer.constData(), data + done, size_t(size)) == 0;
    }
    if (!m_same && m_old.isOpen()) {
        m_old.close();
        m_compareBuffer = QByteArray();
    }
    return written;
}

bool ProgramSaveFile::keepVersion()
{
    if (m_versionDone)
        return m_error.isEmpty();
    m_versionDone = true;
    if (!m_keeping.Enabled || !m_hadFile)
        return true;
    if (!flush()) {
        m_error = errorString();
        return false;
    }
    m_identical = m_same && m_old.isOpen() && m_old.atEnd();
    m_old.close();
    if (m_identical) {
        // The content stays what it was, and so does its origin.
        m_origin = ProgramVersions::presentOrigin(fileName());
        // Nothing is lost by this replace: the version that holds these bytes, if any.
        const QList<ProgramVersions::Version> versions = ProgramVersions::list(fileName());
        if (!versions.isEmpty() && ProgramVersions::sameContent(versions.first().Path, fileName()))
            m_previousVersion = versions.first().Path;
        return true;
    }
    const ProgramVersions::KeepResult kept = ProgramVersions::keep(fileName(), m_keeping);
    if (!kept.Ok) {
        m_error = kept.Error;
        return false;
    }
    m_previousVersion = kept.Path;
    m_keptNew = kept.Kept;
    return true;
}

bool ProgramSaveFile::commitReplace()
{
    // commit() does not see a failure of the last buffered bytes (a full disk): flushed
    // here, such a failure keeps the old file instead of putting an empty one in its place.
    if (!flush()) {
        m_error = errorString();
        cancelWriting();
        return false;
    }
    if (!keepVersion()) {
        cancelWriting();
        return false;
    }
    m_old.close();
    if (!commit()) {
        m_error = errorString();
        // The file stays as it was; a version that is a second name of it would change
        // with it, should someone write into the file where it lies.
        if (m_keptNew)
            QFile::remove(m_previousVersion);
        m_keptNew = false;
        m_previousVersion.clear();
        return false;
    }
    if (m_keeping.Enabled)
        ProgramVersions::noteOrigin(fileName(), m_origin);
    return true;
}
