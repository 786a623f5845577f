#pragma once

#include "versions/VersionKeeping.h"

#include <QFile>
#include <QSaveFile>

// A QSaveFile for a program file that keeps the content it replaces as a version first
// (ProgramVersions). While the new content is written, it is compared with the file it will
// replace, so that the same content makes no version. When the version cannot be kept (a
// full disk), the file is not replaced either.
//
//     ProgramSaveFile file(path, keeping);
//     file.open(QIODevice::WriteOnly); file.write(...);
//     if (!file.commitReplace()) report(file.replaceError());
class ProgramSaveFile : public QSaveFile
{
public:
    ProgramSaveFile(const QString &path, const VersionKeeping &keeping);

    bool open(OpenMode mode) override;

    // Keeps the version of the file about to be replaced (when there is one and it differs
    // from what was written). Called by commitReplace; callers that do more before the
    // replace (a backup file) call it first. False: replaceError() says why.
    bool keepVersion();
    // Flushes, keeps the version, and puts the new file in place. False: the file is as it
    // was; replaceError() says why.
    bool commitReplace();
    QString replaceError() const { return m_error; }

    // After commitReplace: whether a file was there before, whether its bytes were the ones
    // written, and the version that holds its content (a new one, or the newest when that
    // held the same bytes; empty when there was none or nothing changed).
    bool replacedFile() const { return m_hadFile; }
    bool sameAsBefore() const { return m_identical; }
    QString previousVersion() const { return m_previousVersion; }
    bool keptNewVersion() const { return m_keptNew; }

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    VersionKeeping m_keeping;
    QFile m_old; // the file to be replaced, read along with what is written
    bool m_hadFile = false;
    bool m_same = true;       // the bytes written so far are those of the old file
    bool m_identical = false; // all of them, and no more
    QString m_origin;         // how the content written came
    bool m_versionDone = false;
    bool m_keptNew = false;
    QString m_previousVersion;
    QString m_error;
    QByteArray m_compareBuffer;
};
