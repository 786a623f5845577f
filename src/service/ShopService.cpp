#include "service/ShopService.h"

#include "library/Logbook.h"
#include "platform/WakeUpPacing.h"
#include "transfer/MachineFleet.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"

#include <QDateTime>

ShopService::ShopService(LineSink sink, const TickClock &clock, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_workshop(new Workshop(clock, this))
{
    new WakeUpPacing(WakeUpPacing::DefaultRestMs, this);
    connect(&m_workshop->fleet(), &MachineFleet::machineServed, this, &ShopService::watch);
    connect(m_workshop, &Workshop::errorOccurred, this,
            [this](const QString &machine, const QString &message) {
                tell(machine, QStringLiteral("Fehler: ") + message);
            });
    connect(m_workshop, &Workshop::logbookProblem, this,
            [this](const QString &message) { tell(QString(), message); });
    connect(m_workshop, &Workshop::closed, this, &ShopService::onClosed);
    setLogbookObserver([this](const QString &file, const QString &line) {
        tell(m_machineOfLogbook.value(file), line.mid(line.indexOf(QLatin1String(" ["))).trimmed());
    });
}

ShopService::~ShopService()
{
    setLogbookObserver({});
}

MachineFleet &ShopService::fleet()
{
    return m_workshop->fleet();
}

bool ShopService::start()
{
    tell(QString(), QStringLiteral("Dienst gestartet"));
    const QStringList refusals = m_workshop->startAlwaysOnMachines();
    for (const QString &refusal : refusals)
        tell(QString(), refusal);
    tell(QString(), QStringLiteral("%1 Maschinen bedient, %2 abgelehnt")
                        .arg(fleet().machines().size())
                        .arg(refusals.size()));
    for (const RescuedReception &rescued : m_workshop->rescueInterruptedReceptions())
        tell(rescued.Machine,
             rescued.StoredPath.isEmpty()
                 ? QStringLiteral("Empfang nach Absturz nicht gespeichert: ") + rescued.Message
                 : QStringLiteral("Empfang nach Absturz gerettet: ") + rescued.StoredPath);
    if (fleet().machines().isEmpty()) {
        tell(QString(),
             QStringLiteral("Keine Maschine ist auf \"Immer bereit\" gestellt: nichts zu bedienen."));
        return false;
    }
    return true;
}

void ShopService::watch(const QString &machine)
{
    TransferSession *session = fleet().session(machine);
    m_machineOfLogbook.insert(fleet().profile(machine)->LogbookFile, machine);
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
    m_workshop->close(reason);
}

void ShopService::onClosed()
{
    tell(QString(), QStringLiteral("Dienst beendet"));
    emit finished();
}
