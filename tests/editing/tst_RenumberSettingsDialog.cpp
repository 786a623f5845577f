#include "editing/gui/RenumberSettingsDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestRenumberSettingsDialog : public QObject
{
    Q_OBJECT
    MachineProfile profile;
    std::unique_ptr<TSortDialog> dialog;

    QSpinBox *spin(const char *name) { return dialog->findChild<QSpinBox *>(QLatin1String(name)); }
    QCheckBox *fill() { return dialog->findChild<QCheckBox *>(QStringLiteral("cbLineFill")); }
    QList<int> controlValues()
    {
        return {spin("seLineStart")->value(), spin("seLineStep")->value(), spin("seLineSize")->value(),
                spin("seLineSpace")->value()};
    }
    QList<int> profileValues()
    {
        return {profile.LineStart, profile.LineStep, profile.LineSize, profile.LineSpace};
    }

private slots:
    void init()
    {
        profile = MachineProfile();
        profile.LineStart = 10;
        profile.LineStep = 10;
        profile.LineSize = 4;
        profile.LineSpace = 1;
        profile.LineFill = true;
        dialog = std::make_unique<TSortDialog>(profile);
    }
    void cleanup() { dialog.reset(); }

    void shownValues_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("in range") << QList<int>{5, 2, 6, 4} << QList<int>{5, 2, 6, 4};
        QTest::newRow("older entry, above") << QList<int>{100, 20, 8, 9} << QList<int>{10, 10, 6, 4};
        QTest::newRow("below") << QList<int>{0, -5, 0, 0} << QList<int>{1, 1, 1, 1};
    }
    void shownValues()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, shown);
        profile.LineStart = stored[0];
        profile.LineStep = stored[1];
        profile.LineSize = stored[2];
        profile.LineSpace = stored[3];
        profile.LineFill = false;
        dialog->ShowProfileValues();
        QCOMPARE(controlValues(), shown);
        QVERIFY(!fill()->isChecked());
        dialog->TakeOverValues();
        QCOMPARE(profileValues(), shown); // confirming writes the bounds
    }

    void takesOverEveryControl()
    {
        dialog->ShowProfileValues();
        spin("seLineStart")->setValue(1);
        spin("seLineStep")->setValue(5);
        spin("seLineSize")->setValue(6);
        spin("seLineSpace")->setValue(3);
        fill()->setChecked(false);
        dialog->TakeOverValues();
        QCOMPARE(profileValues(), (QList<int>{1, 5, 6, 3}));
        QVERIFY(!profile.LineFill);
    }

    void emptiedSpinGivesOne()
    {
        dialog->ShowProfileValues();
        spin("seLineSize")->findChild<QLineEdit *>()->clear();
        dialog->TakeOverValues();
        QCOMPARE(profile.LineSize, 1);
    }

    void buttonsCloseWithTheirResult()
    {
        dialog->open();
        dialog->findChild<QToolButton *>(QStringLiteral("sbSave"))->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        dialog->open();
        dialog->findChild<QToolButton *>(QStringLiteral("cbCancel"))->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestRenumberSettingsDialog)
#include "tst_RenumberSettingsDialog.moc"
