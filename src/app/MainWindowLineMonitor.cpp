// The line monitors ("Maschine" / "Leitungsmonitor"): one window per machine, on the port of
// the session that serves it.

#include "app/MainWindow.h"

#include "library/MachineSelection.h"
#include "transfer/MachineFleet.h"
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"
#include "transfer/gui/LineMonitorWindow.h"

void MainWindow::showLineMonitor()
{
    const QString machine = profile().MachineName;
    closeStaleLineMonitors();
    for (const QPointer<LineMonitorWindow> &window : std::as_const(m_lineMonitors))
        if (window && sameMachineName(window->machine(), machine)) {
            window->show();
            window->raise();
            window->activateWindow();
            return;
        }
    auto *window = new LineMonitorWindow(m_session->port(), machine, this);
    connect(m_session, &TransferSession::lineHintFound, window, &LineMonitorWindow::addLineHint);
    m_lineMonitors.append(window);
    window->show();
}

void MainWindow::closeStaleLineMonitors()
{
    m_lineMonitors.removeAll(nullptr);
    const QList<QPointer<LineMonitorWindow>> windows = m_lineMonitors;
    for (const QPointer<LineMonitorWindow> &window : windows) {
        const QString machine = window->machine();
        const TransferSession *session = sameMachineName(machine, profile().MachineName)
                                             ? &m_workshop->shownSession()
                                             : fleet().session(machine);
        if (!session || &session->port() != window->port()) {
            m_lineMonitors.removeAll(window);
            window->close();
        }
    }
}
