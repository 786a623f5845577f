#include "transfer/SessionsEnd.h"

#include "library/Logbook.h"
#include "transfer/TransferSession.h"

#include <QSet>

#include <algorithm>

namespace SessionsEnd {

void halt(const QList<TransferSession *> &sessions, const QString &reason)
{
    for (TransferSession *session : sessions) {
        session->endReceptionCutOff(reason, true);
        session->haltForClose();
    }
}

int longestDrainMs(const QList<TransferSession *> &sessions)
{
    int longest = -1;
    for (const TransferSession *session : sessions)
        if (!session->port().isOutputDrained())
            longest = std::max(longest, session->port().outputDrainMilliseconds());
    return longest;
}

int pendingOutput(const QList<TransferSession *> &sessions)
{
    int pending = 0;
    for (const TransferSession *session : sessions)
        pending += session->port().outputPending();
    return pending;
}

bool isDrained(const QList<TransferSession *> &sessions)
{
    return std::all_of(sessions.begin(), sessions.end(),
                       [](const TransferSession *session) { return session->port().isOutputDrained(); });
}

void close(const QList<TransferSession *> &sessions)
{
    // The window's own session may hold a copy of an always-on machine's profile: one line
    // per logbook.
    QSet<QString> logbooks;
    for (TransferSession *session : sessions) {
        session->closePort();
        const QString logbook = session->profile().LogbookFile;
        if (!logbooks.contains(logbook)) {
            logbooks.insert(logbook);
            appendToLogbook(logbook, logbookLine(LogText::ProtocolEnd));
        }
    }
}

} // namespace SessionsEnd
