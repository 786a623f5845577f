#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches the file of the program shown in the editor, so that a version written by someone
// else (a machine punching the same program, another editor) is noticed before the program
// would store its own text over it or delete it.
//
// The version the program knows is the one it read or wrote last (watch, noteWritten); any
// other version on disk is "changed outside". Changes come in bursts (a writer's several
// writes, a replace by rename), so changedOnDisk is told once the file has been still for a
// moment, and once per version: a version already told is not told again.
class ProgramFileWatch : public QObject
{
    Q_OBJECT
public:
    explicit ProgramFileWatch(QObject *parent = nullptr);

    // From now on `path` is watched; the file as it is now is the program's version.
    void watch(const QString &path);
    void stop();
    QString path() const { return m_path; }

    // The program has written the file: that is its version now.
    void noteWritten();
    // Whether the file on disk is another version than the program's (also when it was
    // deleted). Asks the disk now, whatever has been told.
    bool changedOutside() const;

    // How long the file must be still before a change is told.
    static constexpr int SettleMs = 150;

signals:
    // The file was changed (or replaced, or deleted) by someone else.
    void changedOnDisk();

private:
    // What tells one version of a file from another without reading it.
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed; // metadata: a file replaced by rename gets a new one
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    void onSettled();
    void rewatch();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    Stamp m_own;  // the version the program read or wrote
    Stamp m_told; // the last outside version told
};
