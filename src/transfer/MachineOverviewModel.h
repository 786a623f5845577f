#pragma once

#include "library/LastTransferReader.h"
#include "transfer/MachineLineStatus.h"
#include "versions/SentProgramRecord.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <functional>

// The overview of all machines as a table, one row per machine: its name, port, device,
// line state, the program sent to it last (marked when it changed since) and last transfer
// (from its logbook). refresh() asks the source for the
// machines' lines and changes only the rows and cells that differ, so that a view keeps
// its selection and scroll position while the table is refreshed every second.
class MachineOverviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        MachineColumn,
        PortColumn,
        DeviceColumn,
        LineColumn,
        SentProgramColumn,
        LastTransferColumn,
        ColumnCount
    };

    using Source = std::function<QList<MachineLineStatus>()>;

    explicit MachineOverviewModel(Source source, QObject *parent = nullptr);

    // Asks the source and brings the rows up to date: machines gone are removed, new ones
    // inserted where the source lists them, the others changed in place.
    void refresh();

    // The machine of a row; empty for a row that does not exist.
    QString machine(int row) const;
    // The row of a machine, -1 when it is not listed.
    int rowOf(const QString &machine) const;
    // What the row shows of the machine's last transfer.
    LastTransfer lastTransfer(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        MachineLineStatus status;
        LastTransfer transfer;
        std::optional<SentProgramRecord::Entry> sent; // the program sent last
        SentProgramRecord::State sentState = SentProgramRecord::State::NotSent;
    };

    QVariant display(const Row &row, int column) const;
    QVariant toolTip(const Row &row, int column) const;
    // Replaces row `at` by `row` and reports the cells that changed.
    void update(int at, const Row &row);

    Source m_source;
    QList<Row> m_rows;
    LastTransferReader m_logbooks;
    QHash<QString, SentProgramRecord> m_sentRecords; // by record file
};
