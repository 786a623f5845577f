#include "service/ShopService.h"

#include "library/Logbook.h"
#include "platform/WakeUpPacing.h"
#include "transfer/MachineFleet.h"
#include "transfer/ReceptionRescue.h"
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>

ShopService::ShopService(LineSink sink, const TickClock &clock, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_workshop(new Workshop(clock, this))
{
    auto *pacing = new WakeUpPacing(WakeUpPacing::DefaultRestMs, this);
    connect(&m_workshop->fleet(), &MachineFleet::machineServed, this, &ShopService::watch);
    connect(&m_workshop->fleet(), &MachineFleet::machineServed, pacing, [this, pacing] {
        pacing->setRestMs(WakeUpPacing::restForLines(int(fleet().machines().size())));
    });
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

int ShopService::check(int waitMs)
{
    tell(QString(), QStringLiteral("Prüfung der Maschinen mit „Immer bereit“"));
    const QStringList refusals = m_workshop->startAlwaysOnMachines();
    for (const QString &refusal : refusals)
        tell(QString(), refusal);
    const auto allOpen = [this] {
        for (TransferSession *session : fleet().sessions())
            if (session->lineState() != LineState::Open)
                return false;
        return true;
    };
    QDeadlineTimer deadline(waitMs);
    while (!allOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    int open = 0;
    for (const QString &machine : fleet().machines()) {
        const TransferSession *session = fleet().session(machine);
        const MachineProfile *p = fleet().profile(machine);
        QString text =
            QStringLiteral("COM%1 %2, %3 Baud, Quelle %4 – Leitung %5")
                .arg(p->ComPort)
                .arg(session->port().deviceName())
                .arg(p->Baud)
                .arg(QDir::toNativeSeparators(p->SourcePath), SerialProblem::stateText(session->lineState()));
        if (!session->lineMessage().isEmpty())
            text += QStringLiteral(": ") + session->lineMessage();
        if (session->lineState() == LineState::Open)
            ++open;
        tell(machine, text);
    }
    const int served = int(fleet().machines().size());
    tell(QString(), QStringLiteral("%1 Maschinen würden bedient (%2 mit offener Leitung), %3 abgelehnt")
                        .arg(served)
                        .arg(open)
                        .arg(refusals.size()));
    m_stopping = true;
    if (!m_workshop->close(QStringLiteral("Prüfung beendet")))
        m_workshop->finishCloseNow();
    return served > 0 && open == served && refusals.isEmpty() ? 0 : 1;
}

void ShopService::watch(const QString &machine)
{
    TransferSession *session = fleet().session(machine);
    // The whole event loop rests after each wake-up (WakeUpPacing); a rest of each port on
    // top would only add a timer per line and read.
    session->port().setReadRestMs(0);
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
