#include "service/ShopService.h"

#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "transfer/MachineFleet.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/SessionsEnd.h"
#include "transfer/TransferSession.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <algorithm>

ShopService::ShopService(LineSink sink, const TickClock &clock, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_fleet(new MachineFleet(clock, this))
{
    connect(m_fleet, &MachineFleet::machineServed, this, &ShopService::watch);
    setLogbookObserver([this](const QString &file, const QString &line) {
        tell(m_machineOfLogbook.value(file), line.mid(line.indexOf(QLatin1String(" ["))).trimmed());
    });
    setApplicationErrorHandler(
        [this](const QString &message) { tell(QString(), QStringLiteral("Fehler: ") + message); });
    setLogbookProblemObserver([this](const QString &message) { tell(QString(), message); });
    m_drainWait.setInterval(50);
    connect(&m_drainWait, &QTimer::timeout, this, &ShopService::onDrainTick);
}

ShopService::~ShopService()
{
    setLogbookObserver({});
    setLogbookProblemObserver({});
    setApplicationErrorHandler({});
}

bool ShopService::start()
{
    tell(QString(), QStringLiteral("Dienst gestartet"));
    const QStringList refusals = m_fleet->serveAlwaysOnMachines();
    for (const QString &refusal : refusals)
        tell(QString(), refusal);
    tell(QString(), QStringLiteral("%1 Maschinen bedient, %2 abgelehnt")
                        .arg(m_fleet->machines().size())
                        .arg(refusals.size()));
    for (const RescuedReception &rescued : rescueLeftoverReceptions(ReceptionJournal::defaultFolder()))
        tell(rescued.Machine,
             rescued.StoredPath.isEmpty()
                 ? QStringLiteral("Empfang nach Absturz nicht gespeichert: ") + rescued.Message
                 : QStringLiteral("Empfang nach Absturz gerettet: ") + rescued.StoredPath);
    if (m_fleet->machines().isEmpty()) {
        tell(QString(),
             QStringLiteral("Keine Maschine ist auf \"Immer bereit\" gestellt: nichts zu bedienen."));
        return false;
    }
    return true;
}

void ShopService::watch(const QString &machine)
{
    TransferSession *session = m_fleet->session(machine);
    m_machineOfLogbook.insert(m_fleet->profile(machine)->LogbookFile, machine);
    connect(session, &TransferSession::lineStateChanged, this,
            [this, machine, last = std::make_shared<LineState>(LineState::Closed)](LineState state,
                                                                                   const QString &message) {
                if (state == *last)
                    return; // the port watch looks every second; a state is told once
                *last = state;
                QString text = QStringLiteral("Leitung ") + SerialProblem::stateText(state);
                if (!message.isEmpty())
                    text += QStringLiteral(": ") + message;
                tell(machine, text);
            });
    connect(session, &TransferSession::errorOccurred, this,
            [this, machine](const QString &message) { tell(machine, QStringLiteral("Fehler: ") + message); });
    connect(session, &TransferSession::portFailed, this,
            [this, machine](const QString &message) { tell(machine, message); });
}

void ShopService::tell(const QString &machine, const QString &text)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    m_sink(machine.isEmpty() ? stamp + QLatin1Char(' ') + text
                             : stamp + QLatin1Char(' ') + machine + QStringLiteral(": ") + text);
}

void ShopService::stop(const QString &reason)
{
    if (m_stopping)
        return;
    m_stopping = true;
    tell(QString(), QStringLiteral("Dienst wird beendet (%1)").arg(reason));
    SessionsEnd::halt(m_fleet->sessions(), reason);
    constexpr int ReserveMs = 2000;
    const int drainMs = std::max(0, SessionsEnd::longestDrainMs(m_fleet->sessions()));
    m_drainDeadlineMs = QDeadlineTimer(drainMs + ReserveMs).deadline();
    onDrainTick();
}

void ShopService::onDrainTick()
{
    if (!SessionsEnd::isDrained(m_fleet->sessions()) &&
        QDeadlineTimer::current().deadline() < m_drainDeadlineMs) {
        m_drainWait.start();
        return;
    }
    m_drainWait.stop();
    finishStop();
}

void ShopService::finishStop()
{
    SessionsEnd::close(m_fleet->sessions());
    tell(QString(), QStringLiteral("Dienst beendet"));
    emit finished();
}
