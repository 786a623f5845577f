/*
 * Polls one logbook file on a timer and remembers how many bytes it has read. Each poll decodes
 * only the new bytes and emits them as appended text. A file that vanished or shrank resets the
 * offset and emits its whole text again. Line ends split across two polls are joined through
 * m_pendingCr.
 */
#include "library/LogbookFollower.h"

#include "library/Cp1252.h"

#include <QFile>

LogbookFollower::LogbookFollower(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &LogbookFollower::poll);
}

void LogbookFollower::follow(const QString &path)
{
    m_path = path;
    m_offset = 0;
    m_pendingCr = false;
    emit textReset(QString());
    poll();
    m_timer.start();
}

void LogbookFollower::stop()
{
    m_timer.stop();
}

QString LogbookFollower::decode(const QByteArray &bytes)
{
    QString text = Cp1252::decode(bytes);
    if (m_pendingCr && !text.startsWith(QLatin1Char('\n')))
        text.prepend(QLatin1Char('\n')); // a lone Cr before: it was a line end of its own
    // A trailing Cr is held back until the next piece shows whether an Lf follows: pieces "A\r"
    // and "\nB" give "A" and then "\nB", one line end rather than two.
    m_pendingCr = text.endsWith(QLatin1Char('\r'));
    if (m_pendingCr)
        text.chop(1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void LogbookFollower::poll()
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Only a file that had been read from before causes a reset, so a file that is still
        // missing emits nothing on each poll.
        if (m_offset > 0) { // the file is gone
            m_offset = 0;
            m_pendingCr = false;
            emit textReset(QString());
        }
        return;
    }
    const qint64 size = file.size();
    if (size < m_offset) { // shortened or replaced: start over
        m_offset = 0;
        m_pendingCr = false;
        file.seek(0);
        const QString text = decode(file.readAll());
        m_offset = file.pos();
        emit textReset(text);
        return;
    }
    if (size == m_offset)
        return;
    file.seek(m_offset);
    const QByteArray bytes = file.readAll();
    m_offset += bytes.size();
    const QString text = decode(bytes);
    if (!text.isEmpty())
        emit textAppended(text);
}
