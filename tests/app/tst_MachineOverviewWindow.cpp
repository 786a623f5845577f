#include "app/MachineOverviewWindow.h"

#include "TestEnvironment.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

MachineLineStatus Line(const QString &machine, int comNumber)
{
    MachineLineStatus status;
    status.machine = machine;
    status.comNumber = comNumber;
    status.device = QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
    return status;
}

} // namespace

// The window "Maschinen" on its own: it refreshes while shown, and a machine chosen in it is
// announced.
class TestMachineOverviewWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    QList<MachineLineStatus> lines;
    int asked = 0;
    std::unique_ptr<MachineOverviewWindow> window;

    QTableView *table() { return window->findChild<QTableView *>(QStringLiteral("machineTable")); }
    QPoint centreOf(int row) { return table()->visualRect(table()->model()->index(row, 0)).center(); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        lines = {Line("DREH1", 1), Line("FRAES1", 2), Line("FRAES2", 3)};
        asked = 0;
        window = std::make_unique<MachineOverviewWindow>([this] {
            ++asked;
            return lines;
        });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        env.reset();
    }

    void doubleClickEnterAndButtonChooseTheMachine()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Maschinen"));
        QVERIFY(!window->isModal());
        QCOMPARE(table()->model()->rowCount(), 3);
        QSignalSpy chosen(window.get(), &MachineOverviewWindow::machineChosen);

        // A double-click as the system delivers it: a click, then the second press.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, centreOf(1));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("FRAES1"));

        table()->setFocus();
        table()->setCurrentIndex(table()->model()->index(2, 3));
        QTest::keyClick(table(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("FRAES2"));
        QVERIFY(window->isVisible()); // Enter chooses; it does not close the window

        table()->setCurrentIndex(table()->model()->index(0, 0));
        window->findChild<QPushButton *>(QStringLiteral("showButton"))->click();
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(chosen.at(2).at(0).toString(), QStringLiteral("DREH1"));

        // Without a current row nothing is chosen.
        table()->setCurrentIndex(QModelIndex());
        window->findChild<QPushButton *>(QStringLiteral("showButton"))->click();
        QCOMPARE(chosen.size(), 3);
    }

    // Every second while shown, never while hidden; the operator's selection stays.
    void refreshedWhileShown()
    {
        table()->selectRow(1);
        lines[1].state = LineState::Open;
        lines.append(Line("SCHLEIF1", 4));
        QTRY_COMPARE_WITH_TIMEOUT(table()->model()->rowCount(), 4, 3000);
        QCOMPARE(table()->model()->index(1, 3).data().toString(), QStringLiteral("offen"));
        QCOMPARE(table()->selectionModel()->selectedRows(), QModelIndexList{table()->model()->index(1, 0)});

        auto *timer = window->findChild<QTimer *>(QStringLiteral("refreshTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        window->hide();
        QVERIFY(!timer->isActive());
        const int before = asked;
        window->show();
        QCOMPARE(asked, before + 1); // up to date as soon as it shows
        QVERIFY(timer->isActive());
    }
};

QTEST_MAIN(TestMachineOverviewWindow)
#include "tst_MachineOverviewWindow.moc"
