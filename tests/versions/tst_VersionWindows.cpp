#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/gui/MessageBox.h"
#include "versions/ProgramVersions.h"
#include "versions/gui/CompareWindow.h"
#include "versions/gui/ProgramPane.h"
#include "versions/gui/VersionListDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

namespace {

VersionKeeping Keeping()
{
    VersionKeeping keeping;
    keeping.Enabled = true;
    keeping.Origin = ProgramVersions::Saved;
    return keeping;
}

// A program of `lines` numbered blocks; with `renumbered` numbered in steps of 5 instead of 10.
QByteArray Program(int lines, bool renumbered = false, int changed = -1)
{
    QByteArray program = "%\r\n";
    for (int i = 0; i < lines; ++i)
        program += "N" + QByteArray::number(i * (renumbered ? 5 : 10)) + " G1 X" +
                   QByteArray::number(i == changed ? 999 : i) + "\r\n";
    return program + "M30\r\n";
}

} // namespace

class TestVersionWindows : public QObject
{
    Q_OBJECT
private slots:
    // The window compares in the background, shows the summary, walks the changes with both
    // sides in step, and compares anew when an option changes.
    void compareWindow()
    {
        TestEnvironment env;
        WriteFile(env.path("links.nc"), Program(2000));
        WriteFile(env.path("rechts.nc"), Program(2000, true, 1500));
        CompareWindow window(env.path("links.nc"), "links", env.path("rechts.nc"), "rechts");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QSignalSpy shown(&window, &CompareWindow::comparisonShown);
        QVERIFY(shown.wait(10000));
        QCOMPARE(window.summaryText(), QStringLiteral("1999 Sätze geändert")); // all but the first, N0
        auto *blockNumbers = window.findChild<QCheckBox *>("ignoreBlockNumbersCheck");
        blockNumbers->setChecked(true);
        QVERIFY(shown.wait(10000));
        QCOMPARE(window.summaryText(), QStringLiteral("1 Satz geändert"));
        window.findChild<QPushButton *>("nextButton")->click();
        auto *left = window.findChild<ProgramPane *>("leftPane");
        auto *right = window.findChild<ProgramPane *>("rightPane");
        QCOMPARE(left->topRow(), 1501 - 3);
        QCOMPARE(right->topRow(), 1501 - 3);
        QVERIFY(window.summaryText().endsWith(QStringLiteral("Änderung 1 von 1")));
        // Scrolling one side scrolls the other.
        left->setTopRow(100);
        QCOMPARE(right->topRow(), 100);
        QCOMPARE(left->lineText(1501), QStringLiteral("N15000 G1 X1500"));
        QCOMPARE(right->lineText(1501), QStringLiteral("N7500 G1 X999"));
    }

    // After an insertion both sides stay in step: the added lines stand beside a gap, and
    // the lines after them on the row of their counterpart.
    void compareWindowRowsInStep()
    {
        TestEnvironment env;
        QByteArray inserted = Program(100);
        inserted.insert(inserted.indexOf("N500 "), "G4 P1\r\nG4 P2\r\n");
        WriteFile(env.path("links.nc"), Program(100));
        WriteFile(env.path("rechts.nc"), inserted);
        CompareWindow window(env.path("links.nc"), "links", env.path("rechts.nc"), "rechts");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy shown(&window, &CompareWindow::comparisonShown);
        QVERIFY(shown.wait(10000));
        QCOMPARE(window.summaryText(), QStringLiteral("2 neu"));
        auto *left = window.findChild<ProgramPane *>("leftPane");
        auto *right = window.findChild<ProgramPane *>("rightPane");
        QCOMPARE(left->rowCount(), right->rowCount());
        QCOMPARE(left->rowCount(), 104);
        // Row 51 is the first added line ("%" is line 0, N500 line 51 on the left).
        QCOMPARE(left->lineOfRow(51), -1);
        QCOMPARE(right->lineText(right->lineOfRow(51)), QStringLiteral("G4 P1"));
        QCOMPARE(left->lineText(left->lineOfRow(53)), QStringLiteral("N500 G1 X50"));
        QCOMPARE(right->lineText(right->lineOfRow(53)), QStringLiteral("N500 G1 X50"));
        right->setTopRow(60);
        QCOMPARE(left->topRow(), 60);
    }

    void compareWindowNamesAMissingFile()
    {
        TestEnvironment env;
        WriteFile(env.path("links.nc"), Program(3));
        CompareWindow window(env.path("links.nc"), "links", env.path("fehlt.nc"), "rechts");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy shown(&window, &CompareWindow::comparisonShown);
        QVERIFY(shown.wait(10000));
        QVERIFY(window.summaryText().contains("fehlt.nc"));
    }

    // The version list: compare, open read-only, restore (the present file becomes a version).
    void versionList()
    {
        TestEnvironment env;
        QDir().mkpath(env.path("Quelle"));
        const QString program = env.path("Quelle/WELLE 2.nc");
        WriteFile(program, Program(5));
        {
            QVERIFY(ProgramVersions::keep(program, Keeping()).Ok);
            WriteFile(program + ".neu", Program(5, false, 2));
            QVERIFY(QFile::remove(program));
            QVERIFY(QFile::rename(program + ".neu", program));
        }
        VersionListDialog dialog(program, Keeping());
        QCOMPARE(dialog.versionCount(), 1);
        dialog.chooseVersion(0);
        QSignalSpy opened(&dialog, &VersionListDialog::windowOpened);
        dialog.findChild<QPushButton *>("compareButton")->click();
        QCOMPARE(opened.size(), 1);
        auto *compare = qobject_cast<CompareWindow *>(opened.at(0).at(0).value<QWidget *>());
        QVERIFY(compare);
        QTRY_COMPARE(compare->summaryText(), QStringLiteral("1 Satz geändert"));
        compare->close();

        dialog.findChild<QPushButton *>("openButton")->click();
        auto *view = qobject_cast<ProgramPane *>(opened.at(1).at(0).value<QWidget *>());
        QVERIFY(view);
        QCOMPARE(view->lineText(3), QStringLiteral("N20 G1 X2"));
        view->close();

        QSignalSpy restored(&dialog, &VersionListDialog::restored);
        MessageBox::setNextAnswer(QMessageBox::Yes);
        dialog.findChild<QPushButton *>("restoreButton")->click();
        QCOMPARE(restored.size(), 1);
        QCOMPARE(ReadFile(program), Program(5));
        QCOMPARE(dialog.versionCount(), 2);
        QCOMPARE(ReadFile(ProgramVersions::list(program).first().Path), Program(5, false, 2));
    }
};

QTEST_MAIN(TestVersionWindows)
#include "tst_VersionWindows.moc"
