#include "library/Logbook.h"
#include "transfer/MachineOverviewModel.h"

#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

namespace {

MachineLineStatus Line(const QString &machine, int comNumber, LineState state = LineState::Closed,
                       const QString &logbookFile = QString())
{
    MachineLineStatus status;
    status.machine = machine;
    status.comNumber = comNumber;
    status.device = QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
    status.state = state;
    status.logbookFile = logbookFile;
    return status;
}

} // namespace

// The table of all machines: what its cells show, and refreshes that change rows in place
// so that a view's selection survives them.
class TestMachineOverviewModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    QList<MachineLineStatus> lines;
    std::unique_ptr<MachineOverviewModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    QString cell(int row, int column, int role = Qt::DisplayRole)
    {
        return model->data(model->index(row, column), role).toString();
    }
    QStringList machines()
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << cell(row, MachineOverviewModel::MachineColumn);
        return names;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        lines = {Line("DREH1", 1), Line("FRAES1", 2), Line("FRAES2", 3)};
        model = std::make_unique<MachineOverviewModel>([this] { return lines; });
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->refresh();
    }
    void cleanup()
    {
        tester.reset();
        model.reset();
        env.reset();
    }

    void cellsShowTheMachinesLines()
    {
        const QString logbook = env->path("FRAES1.txt");
        appendToLogbook(logbook, logbookLine(LogText::transmit("/w/NC/O1234.NC"),
                                             QDateTime(QDate(2026, 12, 16), QTime(14, 0, 5))));
        appendToLogbook(logbook,
                        logbookLine(LogText::TransmitEnd, QDateTime(QDate(2026, 12, 16), QTime(14, 3, 12))));
        lines[1] = Line("FRAES1", 3, LineState::Busy, logbook);
        lines[1].device = QStringLiteral("tcp://10.0.0.5:4001");
        lines[1].message = QStringLiteral("COM3 ist belegt durch minicom (PID 4711).");
        lines[1].alwaysOn = true;
        model->refresh();

        QCOMPARE(model->columnCount(), 6);
        QStringList headers;
        for (int column = 0; column < model->columnCount(); ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Maschine", "Schnittstelle", "Gerät", "Leitung", "Zuletzt gesendet",
                                       "Letzte Übertragung"}));

        using M = MachineOverviewModel;
        QCOMPARE(cell(1, M::MachineColumn), QStringLiteral("FRAES1"));
        QVERIFY(cell(1, M::MachineColumn, Qt::ToolTipRole).contains(QStringLiteral("Immer bereit")));
        QCOMPARE(cell(1, M::PortColumn), QStringLiteral("COM3"));
        QCOMPARE(cell(1, M::DeviceColumn), QStringLiteral("tcp://10.0.0.5:4001"));
        QCOMPARE(cell(1, M::LineColumn), QStringLiteral("belegt"));
        QCOMPARE(cell(1, M::LineColumn, Qt::ToolTipRole), lines[1].message);
        QCOMPARE(cell(1, M::LastTransferColumn), QStringLiteral("16.12.2026 14:03:12 · gesendet · O1234.NC"));
        QVERIFY(cell(1, M::LastTransferColumn, Qt::ToolTipRole).contains(logbook));
        // A machine without a logbook yet.
        QCOMPARE(cell(0, M::LineColumn), QStringLiteral("geschlossen"));
        QCOMPARE(cell(0, M::LastTransferColumn), QStringLiteral("–"));
        QCOMPARE(cell(0, M::SentProgramColumn), QStringLiteral("–"));
        QVERIFY(cell(0, M::MachineColumn, Qt::ToolTipRole).isEmpty());

        // A program going out: how far it is stands in the line's cell.
        lines[0].state = LineState::Open;
        lines[0].sendProgress = QStringLiteral("3 von 10 Zeilen · 30 % · 96 Byte – noch 0:07");
        model->refresh();
        QCOMPARE(cell(0, M::LineColumn),
                 QStringLiteral("sendet 3 von 10 Zeilen · 30 % · 96 Byte – noch 0:07"));
    }

    // The program sent last is marked once it changes since it was sent.
    void sentProgramChangedSinceSent()
    {
        const QString program = env->path("WELLE.nc");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%\r\nN10 G1 X5\r\n");
        file.close();
        lines[1].sentRecordFile = env->path("FRAES1 gesendet.txt");
        QVERIFY(SentProgramRecord(lines[1].sentRecordFile).noteSent(program, QDateTime::currentDateTime()));
        model->refresh();
        using M = MachineOverviewModel;
        QCOMPARE(cell(1, M::SentProgramColumn), QStringLiteral("WELLE.nc"));
        QVERIFY(cell(1, M::SentProgramColumn, Qt::ToolTipRole).contains(QDir::toNativeSeparators(program)));
        QVERIFY(file.open(QIODevice::Append));
        file.write("M30\r\n");
        file.close();
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        model->refresh();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cell(1, M::SentProgramColumn), QStringLiteral("WELLE.nc (geändert)"));
        QVERIFY(cell(1, M::SentProgramColumn, Qt::ToolTipRole)
                    .contains(QStringLiteral("geändert seit dem letzten Senden")));
    }

    // A refresh that finds a line changed reports that cell only; one that finds nothing
    // changed reports nothing. Rows are never reset, so the selection stays.
    void refreshChangesCellsInPlace()
    {
        QItemSelectionModel selection(model.get());
        selection.select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        model->refresh();
        QCOMPARE(changed.size(), 0);

        lines[1].state = LineState::Open;
        model->refresh();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(1, MachineOverviewModel::LineColumn));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(1, MachineOverviewModel::LineColumn));
        QCOMPARE(cell(1, MachineOverviewModel::LineColumn), QStringLiteral("offen"));

        // The last transfer follows the logbook, written by whoever serves the machine.
        const QString logbook = env->path("FRAES2.txt");
        lines[2].logbookFile = logbook;
        model->refresh();
        changed.clear();
        appendToLogbook(logbook, logbookLine(LogText::receptionEnd("O2000", "WELLE")));
        model->refresh();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(),
                 model->index(2, MachineOverviewModel::LastTransferColumn));
        QVERIFY(cell(2, MachineOverviewModel::LastTransferColumn)
                    .endsWith(QStringLiteral(" · empfangen · WELLE")));

        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(selection.selectedRows(), QModelIndexList{model->index(1, 0)});
    }

    // Machines come and go and change places: the rows follow the source's order, and the
    // selected machine stays selected wherever its row is now.
    void machinesAddedRemovedAndMoved_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one removed before it") << QStringList{"FRAES1", "FRAES2"};
        QTest::newRow("one added before it") << QStringList{"BOHR1", "DREH1", "FRAES1", "FRAES2"};
        QTest::newRow("added and removed") << QStringList{"FRAES1", "DREH2", "FRAES3"};
        QTest::newRow("order turned round") << QStringList{"FRAES2", "FRAES1", "DREH1"};
        QTest::newRow("listed twice") << QStringList{"DREH1", "FRAES1", "FRAES1", "FRAES2"};
    }
    void machinesAddedRemovedAndMoved()
    {
        QFETCH(QStringList, names);
        QItemSelectionModel selection(model.get());
        selection.select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

        lines.clear();
        for (const QString &name : names)
            lines << Line(name, int(lines.size()) + 1);
        model->refresh();
        QCOMPARE(machines(), names);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(cell(selection.selectedRows().at(0).row(), MachineOverviewModel::MachineColumn),
                 QStringLiteral("FRAES1"));

        // And back again.
        lines = {Line("DREH1", 1), Line("FRAES1", 2), Line("FRAES2", 3)};
        model->refresh();
        QCOMPARE(machines(), (QStringList{"DREH1", "FRAES1", "FRAES2"}));
        QCOMPARE(selection.selectedRows(), QModelIndexList{model->index(1, 0)});
        QCOMPARE(cell(2, MachineOverviewModel::PortColumn), QStringLiteral("COM3"));
    }
};

QTEST_GUILESS_MAIN(TestMachineOverviewModel)
#include "tst_MachineOverviewModel.moc"
