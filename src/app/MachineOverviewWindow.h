#pragma once

#include "transfer/MachineOverviewModel.h"

#include <QDialog>

class QPushButton;
class QTableView;
class QTimer;

// "Maschinen": every machine with its port, device, line state and last transfer, in a
// window of its own beside the main window, refreshed every second while it is shown. A
// double-click (or Enter) on a machine, or "Anzeigen", asks to show that machine.
class MachineOverviewWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RefreshMs = 1000;

    // `source` tells the machines' lines at each refresh.
    explicit MachineOverviewWindow(MachineOverviewModel::Source source, QWidget *parent = nullptr);

    MachineOverviewModel *model() const { return m_model; }

public slots:
    // Brings the table up to date now (the timer does so every second while it is shown).
    void refresh();
    // Asks to show the machine of the current row, if there is one.
    void chooseCurrentMachine();

signals:
    // The operator wants to see `machine` in the main window.
    void machineChosen(const QString &machine);

protected:
    // Esc belongs to this window: the main window's Esc (stop a send) would otherwise take it,
    // as a tool window shares its parent's shortcuts.
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void chooseRow(const QModelIndex &index);

    MachineOverviewModel *m_model = nullptr;
    QTableView *m_machineTable = nullptr;
    QPushButton *m_showButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTimer *m_refreshTimer = nullptr;
};
