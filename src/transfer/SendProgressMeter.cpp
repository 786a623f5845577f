#include "transfer/SendProgressMeter.h"

#include "transfer/SendLineStream.h"
#include "transfer/TickClock.h"

#include <QLocale>

#include <algorithm>

void SendProgressMeter::reset()
{
    m_started = false;
}

QString SendProgressMeter::update(qint64 sent, qint64 total, bool estimated, qint64 bytes, qint32 now)
{
    if (sent <= 0)
        return QString();
    if (!m_started) {
        m_started = true;
        m_startTick = now;
        m_startSent = sent;
    }
    total = std::max(total, sent);
    const qint64 paced = sent - m_startSent;
    const qint64 elapsedMs =
        qint64(qint32(quint32(now) - quint32(m_startTick))) * TickClock::TickMilliseconds;
    const qint64 msLeft = paced > 0 ? elapsedMs * (total - sent) / paced : -1;
    return text(sent, total, estimated, bytes, msLeft);
}

QString SendProgressMeter::update(const SendLineStream &program, qint32 now)
{
    const qint64 taken = program.linesTaken();
    if (taken <= 0)
        return QString();
    if (program.countsLines()) {
        // The queue's index of the line taken and of its last line, both from 0.
        return update(program.progressIndex() + 1, program.progressLast() + 1, false, program.bytesTaken(),
                      now);
    }
    // Bytes: the lines still to come are as long as those sent on average.
    const qint64 bytes = std::max<qint64>(1, program.progressIndex());
    const qint64 total = qint64(double(taken) * double(program.progressLast()) / double(bytes) + 0.5);
    return update(taken, total, true, program.bytesTaken(), now);
}

QString SendProgressMeter::byteText(qint64 bytes)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    if (bytes < 1024)
        return german.toString(bytes) + QStringLiteral(" Byte");
    if (bytes < 1024 * 1024)
        return german.toString(double(bytes) / 1024, 'f', 1) + QStringLiteral(" kB");
    return german.toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

QString SendProgressMeter::text(qint64 sent, qint64 total, bool estimated, qint64 bytes, qint64 msLeft)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const qint64 percent = total > 0 ? sent * 100 / total : 0;
    QString result = QStringLiteral("%1 von %2%3 Zeilen · %4 % · %5")
                         .arg(german.toString(sent), estimated ? QStringLiteral("etwa ") : QString(),
                              german.toString(total), QString::number(percent), byteText(bytes));
    if (msLeft < 0)
        return result;
    const qint64 seconds = (msLeft + 999) / 1000;
    const qint64 hours = seconds / 3600;
    const QString left =
        hours > 0 ? QStringLiteral("%1:%2:%3")
                        .arg(hours)
                        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                  : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return result + QStringLiteral(" – noch ") + left;
}
