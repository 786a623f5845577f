/*
 * Tests that RenumberSettingsDialog shows a profile's numbering fields in four spin boxes and a
 * zero-fill check box, and raises or lowers stored values into the controls' ranges. It writes the
 * controls back into the dialog's own copy of the profile only when Save is clicked. init gives
 * each test a new dialog and a profile with start 10, step 10, width 4, one trailing blank and
 * zero fill, and cleanup destroys the dialog. Controls are looked up by object name, so each name
 * used here must match the dialog's.
 */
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
    std::unique_ptr<RenumberSettingsDialog> dialog;

    QSpinBox *spin(const char *name) { return dialog->findChild<QSpinBox *>(QLatin1String(name)); }
    QCheckBox *fill() { return dialog->findChild<QCheckBox *>(QStringLiteral("zeroFillCheck")); }
    QList<int> controlValues()
    {
        // The order is start, step, width, trailing blanks, the same as numbering(), so the two
        // lists can be compared field by field.
        return {spin("startNumberSpin")->value(), spin("stepSpin")->value(), spin("widthSpin")->value(),
                spin("trailingBlanksSpin")->value()};
    }
    static QList<int> numbering(const MachineProfile &p)
    {
        return {p.LineStart, p.LineStep, p.LineSize, p.LineSpace};
    }
    // Confirms as the save button does; the dialog's copy then holds the controls' values.
    MachineProfile save()
    {
        dialog->open();
        dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        return dialog->profile();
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
        dialog = std::make_unique<RenumberSettingsDialog>();
    }
    void cleanup() { dialog.reset(); }

    void shownValues_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("in range") << QList<int>{5, 2, 6, 4} << QList<int>{5, 2, 6, 4};
        // Each stored value is above its spin box's limit, so the controls show those limits: 10,
        // 10, 6 and 4.
        QTest::newRow("older entry, above") << QList<int>{100, 20, 8, 9} << QList<int>{10, 10, 6, 4};
        // Zero and negative values are raised to each spin box's minimum of 1.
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
        dialog->setProfile(profile);
        QCOMPARE(controlValues(), shown);
        QVERIFY(!fill()->isChecked());
        QCOMPARE(numbering(save()), shown); // confirming writes the bounds
    }

    void takesOverEveryControl()
    {
        dialog->setProfile(profile);
        spin("startNumberSpin")->setValue(1);
        spin("stepSpin")->setValue(5);
        spin("widthSpin")->setValue(6);
        spin("trailingBlanksSpin")->setValue(3);
        fill()->setChecked(false);
        // save() returns the dialog's profile, not the test's member, so the member still holds
        // the values from init.
        const MachineProfile chosen = save();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(numbering(chosen), (QList<int>{1, 5, 6, 3}));
        QVERIFY(!chosen.LineFill);
        QCOMPARE(numbering(profile), (QList<int>{10, 10, 4, 1})); // the caller's copy is untouched
    }

    void emptiedSpinGivesOne()
    {
        dialog->setProfile(profile);
        dialog->open();
        // Clearing the spin box's editor leaves no number, and saving still gives a width of 1,
        // the spin box's minimum.
        spin("widthSpin")->findChild<QLineEdit *>()->clear();
        dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        QCOMPARE(dialog->profile().LineSize, 1);
    }

    void cancelKeepsTheDialogsCopy()
    {
        dialog->setProfile(profile);
        // The controls are changed before Cancel. The dialog's copy must still hold start 10 and
        // zero fill from setProfile, so controls are only taken over on save.
        spin("startNumberSpin")->setValue(1);
        fill()->setChecked(false);
        dialog->open();
        dialog->findChild<QToolButton *>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(numbering(dialog->profile()), numbering(profile));
        QVERIFY(dialog->profile().LineFill);
    }
};

QTEST_MAIN(TestRenumberSettingsDialog)
#include "tst_RenumberSettingsDialog.moc"
