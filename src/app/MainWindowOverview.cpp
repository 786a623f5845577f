// The overview of all machines ("Maschine" / "Maschinen"): what it lists, and the machine
// chosen in it shown in the window.

#include "app/MainWindow.h"

#include "app/MachineListInput.h"
#include "app/MachineOverviewWindow.h"
#include "library/MachineSelection.h"
#include "transfer/MachineFleet.h"
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"
#include "versions/SentProgramRecord.h"

#include <QComboBox>

// The line of a machine that a session serves (the one shown, an always-on one) is the
// session's; the other machines' ports are closed, so their lines are told from their stored
// settings.
QList<MachineLineStatus> MainWindow::machineLineStatuses() const
{
    const QStringList machines = m_machineList->machines();
    const auto shown = [this](const QString &name) { return sameMachineName(name, profile().MachineName); };
    QStringList unserved;
    for (const QString &name : machines)
        if (!shown(name) && !fleet().serves(name))
            unserved.append(name);
    QList<MachineLineStatus> storedLines = m_storedMachineLines.lines(unserved, profile());

    QList<MachineLineStatus> statuses;
    for (const QString &name : machines) {
        const TransferSession *session = shown(name) ? m_session : fleet().session(name);
        if (!session) {
            statuses.append(storedLines.takeFirst());
            continue;
        }
        MachineLineStatus status;
        status.machine = name;
        status.comNumber = session->port().comNumber();
        status.device = session->port().deviceName();
        status.state = session->lineState();
        status.message = session->lineMessage();
        const MachineProfile &served = shown(name) ? profile() : *fleet().profile(name);
        status.logbookFile = served.LogbookFile;
        status.sentRecordFile = SentProgramRecord::fileFor(served);
        status.alwaysOn = fleet().serves(name);
        status.sendProgress = session->sendProgressText();
        statuses.append(status);
    }
    return statuses;
}

void MainWindow::showMachineOverview()
{
    if (!m_machineOverviewWindow) {
        m_machineOverviewWindow = new MachineOverviewWindow([this] { return machineLineStatuses(); }, this);
        connect(m_machineOverviewWindow, &MachineOverviewWindow::machineChosen, this,
                &MainWindow::showChosenMachine);
    }
    m_machineOverviewWindow->show();
    m_machineOverviewWindow->raise();
    m_machineOverviewWindow->activateWindow();
}

// The same path as the user's choice in the machine list, with its refusals: a transfer
// running, edits the user keeps. The machine shown already stays as it is.
void MainWindow::showChosenMachine(const QString &machine)
{
    if (!sameMachineName(machine, profile().MachineName)) {
        m_machineList->setText(machine);
        switchMachine();
    }
    raise();
    activateWindow();
}
