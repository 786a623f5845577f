#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Reads a logbook file and keeps up with it as lines are appended: the whole text first,
// then every new piece as it arrives (decoded from code page 1252, Cr Lf turned into line
// feeds). A file that shrank or was replaced is read again from the start. The file is
// opened for each look only, so the program's own appends are never in its way.
class LogbookFollower : public QObject
{
    Q_OBJECT
public:
    explicit LogbookFollower(QObject *parent = nullptr);

    // Follows `path` from now on; emits textReset() with the file's whole text (empty when
    // there is no such file yet).
    void follow(const QString &path);
    void stop();
    QString path() const { return m_path; }

    // Looks at the file once; runs every `intervalMs` while following.
    void poll();
    void setInterval(int intervalMs) { m_timer.setInterval(intervalMs); }

signals:
    void textReset(const QString &text);
    void textAppended(const QString &text);

private:
    QString m_path;
    qint64 m_offset = 0;
    bool m_pendingCr = false; // the last piece ended between a Cr and its Lf
    QTimer m_timer;

    QString decode(const QByteArray &bytes);
};
