#include "app/MachineOverviewWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

MachineOverviewWindow::MachineOverviewWindow(MachineOverviewModel::Source source, QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MachineOverviewWindow"));
    setWindowTitle(QStringLiteral("Maschinen"));
    setModal(false);
    resize(820, 320);

    m_model = new MachineOverviewModel(std::move(source), this);
    m_model->setObjectName(QStringLiteral("model"));

    m_machineTable = new QTableView(this);
    m_machineTable->setObjectName(QStringLiteral("machineTable"));
    m_machineTable->setModel(m_model);
    m_machineTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_machineTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_machineTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_machineTable->setTabKeyNavigation(false);
    m_machineTable->setWordWrap(false);
    m_machineTable->verticalHeader()->hide();
    m_machineTable->horizontalHeader()->setStretchLastSection(true);
    // Sized to their texts at every refresh (a header in ResizeToContents mode does not
    // follow changed texts); the operator may widen them between refreshes.
    m_machineTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_machineTable->horizontalHeader()->setSectionResizeMode(MachineOverviewModel::LastTransferColumn,
                                                             QHeaderView::Stretch);
    m_machineTable->setToolTip(
        QStringLiteral("Alle Maschinen mit ihrer Leitung und ihrer letzten Übertragung; Doppelklick "
                       "oder Eingabetaste zeigt die Maschine im Hauptfenster"));

    m_showButton = new QPushButton(QStringLiteral("&Anzeigen"), this);
    m_showButton->setObjectName(QStringLiteral("showButton"));
    m_showButton->setAutoDefault(false);
    m_showButton->setToolTip(QStringLiteral("Die gewählte Maschine im Hauptfenster zeigen"));
    m_closeButton = new QPushButton(QStringLiteral("S&chließen"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAutoDefault(false);
    m_closeButton->setToolTip(QStringLiteral("Die Übersicht schließen (Esc)"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_showButton);
    buttons->addWidget(m_closeButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_machineTable, 1);
    column->addLayout(buttons);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setInterval(RefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &MachineOverviewWindow::refresh);
    // Enter on a row and a double-click (or a single click where the desktop opens items
    // so) activate it.
    connect(m_machineTable, &QAbstractItemView::activated, this, &MachineOverviewWindow::chooseRow);
    connect(m_showButton, &QPushButton::clicked, this, &MachineOverviewWindow::chooseCurrentMachine);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void MachineOverviewWindow::refresh()
{
    m_model->refresh();
    m_showButton->setEnabled(m_model->rowCount() > 0);
    for (int column = 0; column < MachineOverviewModel::LastTransferColumn; ++column)
        m_machineTable->resizeColumnToContents(column);
}

void MachineOverviewWindow::chooseCurrentMachine()
{
    chooseRow(m_machineTable->currentIndex());
}

void MachineOverviewWindow::chooseRow(const QModelIndex &index)
{
    const QString machine = m_model->machine(index.isValid() ? index.row() : -1);
    if (!machine.isEmpty())
        emit machineChosen(machine);
}

bool MachineOverviewWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept(); // it comes back as a key press, which closes the window
            return true;
        }
    }
    return QDialog::event(event);
}

void MachineOverviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
    m_refreshTimer->start();
}

void MachineOverviewWindow::hideEvent(QHideEvent *event)
{
    m_refreshTimer->stop(); // nothing to refresh while nobody looks
    QDialog::hideEvent(event);
}
