// The overview of all machines ("Maschine" / "Maschinen"): what it lists, and the machine
// chosen in it shown in the window.

#include "app/MainWindow.h"

#include "app/MachineListInput.h"
#include "app/MachineOverviewWindow.h"
#include "library/MachineSelection.h"
#include "library/ProfileStore.h"
#include "platform/PlatformPaths.h"
#include "transfer/TransferSession.h"

#include <QComboBox>

// The current machine's line is the session's; the other machines' ports are closed while
// the window shows another, so their lines are told from their stored settings.
QList<MachineLineStatus> MainWindow::machineLineStatuses() const
{
    QList<MachineLineStatus> statuses;
    for (const QString &name : m_machineList->machines()) {
        MachineLineStatus status;
        status.machine = name;
        if (name.compare(m_profile.MachineName, Qt::CaseInsensitive) == 0) {
            status.comNumber = m_session->port().comNumber();
            status.device = m_session->port().deviceName();
            status.state = m_session->lineState();
            status.message = m_session->lineMessage();
            status.logbookFile = m_profile.LogbookFile;
            statuses.append(status);
            continue;
        }
        // Read as a machine switch would read it, into a copy: a machine without stored
        // values has the current machine's, with the name and derived values its own.
        MachineProfile other = m_profile;
        other.MachineName = storedMachineName(name);
        try {
            readOptionsGroup(other, SettingsRoot::User, optionsKeyPath(other.MachineName));
            readComPortGroup(other, SettingsRoot::User, comPortKeyPath(other.MachineName));
        } catch (const SettingsError &error) {
            status.message = error.message();
        }
        computeDerivedValues(other);
        status.comNumber = other.ComPort;
        status.device = PlatformPaths::serialDeviceName(other.ComPort);
        status.state = LineState::Closed;
        status.logbookFile = other.LogbookFile;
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
