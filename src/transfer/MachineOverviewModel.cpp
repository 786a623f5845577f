#include "transfer/MachineOverviewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

MachineOverviewModel::MachineOverviewModel(Source source, QObject *parent)
    : QAbstractTableModel(parent), m_source(std::move(source))
{
}

void MachineOverviewModel::refresh()
{
    const QList<MachineLineStatus> statuses = m_source ? m_source() : QList<MachineLineStatus>();
    QList<Row> fresh;
    QStringList logbooks;
    QSet<QString> names;
    QSet<QString> sentRecords;
    for (const MachineLineStatus &status : statuses) {
        Row row{status, m_logbooks.lastTransfer(status.logbookFile), std::nullopt,
                SentProgramRecord::State::NotSent};
        if (!status.sentRecordFile.isEmpty()) {
            // Looks at the record's file and the program's; hashes only a program whose time
            // of change moved while its size stayed.
            SentProgramRecord &record = m_sentRecords[status.sentRecordFile];
            record.setFile(status.sentRecordFile);
            record.reload();
            row.sent = record.lastSent();
            if (row.sent)
                row.sentState = record.stateOf(row.sent->Path);
            sentRecords.insert(status.sentRecordFile);
        }
        fresh.append(row);
        logbooks.append(status.logbookFile);
        names.insert(status.machine);
    }
    m_logbooks.keepOnly(logbooks);
    for (auto it = m_sentRecords.begin(); it != m_sentRecords.end();)
        it = sentRecords.contains(it.key()) ? std::next(it) : m_sentRecords.erase(it);

    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (names.contains(m_rows.at(i).status.machine))
            continue;
        beginRemoveRows(QModelIndex(), i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    for (int i = 0; i < int(fresh.size()); ++i) {
        const QString &name = fresh.at(i).status.machine;
        int at = -1;
        for (int j = i; j < int(m_rows.size()) && at < 0; ++j)
            if (m_rows.at(j).status.machine == name)
                at = j;
        if (at < 0) {
            beginInsertRows(QModelIndex(), i, i);
            m_rows.insert(i, fresh.at(i));
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows(QModelIndex(), at, at, QModelIndex(), i);
            m_rows.move(at, i);
            endMoveRows();
        }
        update(i, fresh.at(i));
    }
    // Left over: a machine the source listed twice before and once now.
    if (m_rows.size() > fresh.size()) {
        beginRemoveRows(QModelIndex(), int(fresh.size()), int(m_rows.size()) - 1);
        m_rows.resize(fresh.size());
        endRemoveRows();
    }
}

void MachineOverviewModel::update(int at, const Row &row)
{
    const Row old = m_rows.at(at);
    m_rows[at] = row;
    int first = -1, last = -1;
    for (int column = 0; column < ColumnCount; ++column) {
        if (display(old, column) == display(row, column) && toolTip(old, column) == toolTip(row, column))
            continue;
        if (first < 0)
            first = column;
        last = column;
    }
    if (first >= 0)
        emit dataChanged(index(at, first), index(at, last), {Qt::DisplayRole, Qt::ToolTipRole});
}

QString MachineOverviewModel::machine(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).status.machine : QString();
}

int MachineOverviewModel::rowOf(const QString &machine) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows.at(i).status.machine == machine)
            return i;
    return -1;
}

LastTransfer MachineOverviewModel::lastTransfer(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).transfer : LastTransfer();
}

int MachineOverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MachineOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MachineOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return display(row, index.column());
    case Qt::ToolTipRole:
        return toolTip(row, index.column());
    default:
        return QVariant();
    }
}

QVariant MachineOverviewModel::display(const Row &row, int column) const
{
    const MachineLineStatus &status = row.status;
    switch (column) {
    case MachineColumn:
        return status.machine;
    case PortColumn:
        return status.comNumber > 0 ? QStringLiteral("COM%1").arg(status.comNumber) : QString();
    case DeviceColumn:
        return status.device;
    case LineColumn:
        return status.sendProgress.isEmpty() ? SerialProblem::stateText(status.state)
                                             : QStringLiteral("sendet ") + status.sendProgress;
    case SentProgramColumn: {
        if (!row.sent)
            return QStringLiteral("–");
        const QString name = QFileInfo(row.sent->Path).fileName();
        if (row.sentState == SentProgramRecord::State::Changed)
            return QStringLiteral("%1 (geändert)").arg(name);
        if (row.sentState == SentProgramRecord::State::Missing)
            return QStringLiteral("%1 (fehlt)").arg(name);
        return name;
    }
    case LastTransferColumn:
        return row.transfer.isValid() ? row.transfer.text() : QStringLiteral("–");
    }
    return QVariant();
}

QVariant MachineOverviewModel::toolTip(const Row &row, int column) const
{
    const MachineLineStatus &status = row.status;
    switch (column) {
    case MachineColumn:
        return status.alwaysOn ? QStringLiteral("Immer bereit: die Leitung wird auch bedient, während eine "
                                                "andere Maschine gezeigt wird")
                               : QString();
    case LineColumn:
        return status.message;
    case SentProgramColumn: {
        if (!row.sent)
            return QString();
        QString text = QDir::toNativeSeparators(row.sent->Path) + QStringLiteral("\ngesendet am ") +
                       row.sent->Sent.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (row.sentState == SentProgramRecord::State::Changed)
            text += QStringLiteral("\ngeändert seit dem letzten Senden");
        else if (row.sentState == SentProgramRecord::State::Missing)
            text += QStringLiteral("\ndie Datei ist nicht mehr da");
        return text;
    }
    case LastTransferColumn:
        if (status.logbookFile.isEmpty())
            return QString();
        return (row.transfer.isValid() ? QString() : QStringLiteral("Keine Übertragung im Logbuch\n")) +
               QStringLiteral("Logbuch: ") + QDir::toNativeSeparators(status.logbookFile);
    }
    return QString();
}

QVariant MachineOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case MachineColumn:
        return QStringLiteral("Maschine");
    case PortColumn:
        return QStringLiteral("Schnittstelle");
    case DeviceColumn:
        return QStringLiteral("Gerät");
    case LineColumn:
        return QStringLiteral("Leitung");
    case SentProgramColumn:
        return QStringLiteral("Zuletzt gesendet");
    case LastTransferColumn:
        return QStringLiteral("Letzte Übertragung");
    }
    return QVariant();
}
