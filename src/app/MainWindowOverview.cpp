// The overview of all machines ("Maschine" / "Maschinen"): what it lists, and the machine
// chosen in it shown in the window.

#include "app/MainWindow.h"

#include "app/MachineListInput.h"
#include "app/MachineOverviewWindow.h"
#include "transfer/TransferSession.h"

#include <QComboBox>

// The current machine's line is the session's; the other machines' ports are closed while
// the window shows another, so their lines are told from their stored settings.
QList<MachineLineStatus> MainWindow::machineLineStatuses() const
{
    const QStringList machines = m_machineList->machines();
    QStringList others;
    for (const QString &name : machines)
        if (name.compare(m_profile.MachineName, Qt::CaseInsensitive) != 0)
            others.append(name);
    QList<MachineLineStatus> otherLines = m_storedMachineLines.lines(others, m_profile);

    QList<MachineLineStatus> statuses;
    for (const QString &name : machines) {
        if (name.compare(m_profile.MachineName, Qt::CaseInsensitive) != 0) {
            statuses.append(otherLines.takeFirst());
            continue;
        }
        MachineLineStatus status;
        status.machine = name;
        status.comNumber = m_session->port().comNumber();
        status.device = m_session->port().deviceName();
        status.state = m_session->lineState();
        status.message = m_session->lineMessage();
        status.logbookFile = m_profile.LogbookFile;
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
    if (machine.compare(m_profile.MachineName, Qt::CaseInsensitive) != 0) {
        m_machineList->setText(machine);
        switchMachine();
    }
    raise();
    activateWindow();
}
