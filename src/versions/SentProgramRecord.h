#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

struct MachineProfile;

// What was sent to one machine: for each program file sent to its end, the content it had
// then (size, time of change and SHA-1 of its bytes) and when it was sent. Kept in a small
// text file beside the machine's logbook ("<Maschine> gesendet.txt"), written whole under a
// temporary name and renamed, so that a crash leaves the old record or the new one.
//
// A view asks whether a program changed since it was last sent. That costs a look at the
// file's size and time of change; only a file whose time changed and whose size did not is
// read and hashed, once for each size and time of change it has.
class SentProgramRecord
{
public:
    struct Entry
    {
        QString Path;
        qint64 Size = -1;
        QDateTime Modified;
        QByteArray Hash; // SHA-1 of the bytes sent
        QDateTime Sent;
    };
    enum class State {
        NotSent,   // the record does not name the program
        Unchanged, // it holds what was sent
        Changed,   // geändert seit dem letzten Senden
        Missing,   // it was sent, and is not there any more
    };

    // The record keeps the programs sent last, up to this many.
    static constexpr int MaxEntries = 500;

    explicit SentProgramRecord(const QString &file = QString());
    // The record of the machine whose profile this is.
    static QString fileFor(const MachineProfile &profile);

    QString file() const { return m_file; }
    // Another machine's record (read at once); the same file: nothing happens.
    void setFile(const QString &file);

    // The program at `programPath` went to the machine to its end at `when`: its present
    // content is noted and the record written. False with a German `error` when the program
    // cannot be read or the record cannot be written.
    bool noteSent(const QString &programPath, const QDateTime &when, QString *error = nullptr);

    // Reads the record again when its file changed (another process sent meanwhile).
    void reload();
    std::optional<Entry> entry(const QString &programPath) const;
    // The program sent last; none while nothing was sent.
    std::optional<Entry> lastSent() const;

    // Whether the program differs from what was last sent of it. `size` and `modified` are the
    // file's as the caller knows them (a file list has them); the first form looks them up.
    State stateOf(const QString &programPath);
    State stateOf(const QString &programPath, qint64 size, const QDateTime &modified);

    // How many times a program was read to hash it, for tests of the cache.
    int hashCount() const { return m_hashCount; }

private:
    struct Hashed
    {
        qint64 size = -1;
        QDateTime modified;
        QByteArray hash;
    };

    QByteArray hashOf(const QString &path, qint64 size, const QDateTime &modified);
    bool write(QString *error) const;

    QString m_file;
    qint64 m_fileSize = -1;
    QDateTime m_fileModified;
    QHash<QString, Entry> m_entries; // by key of the program's path
    QHash<QString, Hashed> m_hashes;
    int m_hashCount = 0;
};
