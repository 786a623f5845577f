#include "platform/WakeUpPacing.h"

#include <QAbstractEventDispatcher>
#include <QThread>

WakeUpPacing::WakeUpPacing(int restMs, QObject *parent) : QObject(parent), m_restNs(qint64(restMs) * 1000000)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_sinceWake.start(); });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &WakeUpPacing::rest);
}

int WakeUpPacing::restForLines(int lines)
{
    return qBound(DefaultRestMs, DefaultRestMs + lines / 8, LongestRestMs);
}

void WakeUpPacing::rest()
{
    if (!m_sinceWake.isValid())
        return;
    const qint64 left = m_restNs - m_sinceWake.nsecsElapsed();
    if (left > 0)
        QThread::usleep(static_cast<unsigned long>(left / 1000));
    m_sinceWake.invalidate(); // once per wake-up
}
