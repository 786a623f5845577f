#include "app/MachineListInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestMachineListInput : public QObject
{
    Q_OBJECT
    std::unique_ptr<QComboBox> combo;
    MachineListInput *input = nullptr;
    std::unique_ptr<QSignalSpy> changes;
    // The text each reported change showed.
    QStringList reported;

    QLineEdit *edit() { return combo->lineEdit(); }

private slots:
    void init()
    {
        combo = std::make_unique<QComboBox>();
        input = new MachineListInput(combo.get());
        input->setMachines({"Standard", "FRAES1", "dreh"});
        input->setText("Standard");
        reported.clear();
        connect(input, &MachineListInput::userChanged, this, [this] { reported << combo->currentText(); });
        combo->show();
        QVERIFY(QTest::qWaitForWindowExposed(combo.get()));
        edit()->setFocus();
    }
    void cleanup() { combo.reset(); }

    void listIsSortedInCapitals()
    {
        QCOMPARE(input->machines(), (QStringList{"DREH", "FRAES1", "STANDARD"}));
        QCOMPARE(combo->currentText(), QStringLiteral("STANDARD"));
        input->addMachine("Fraes1");
        input->addMachine("Bohr");
        QCOMPARE(input->machines(), (QStringList{"BOHR", "DREH", "FRAES1", "FRAES1", "STANDARD"}));
        QCOMPARE(combo->currentText(), QStringLiteral("STANDARD"));
        QVERIFY(reported.isEmpty());
    }

    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one letter completes") << "f" << QStringList{"FRAES1"};
        QTest::newRow("typing on through the completion") << "fr" << QStringList{"FRAES1", "FRAES1"};
        QTest::newRow("no entry: the text typed") << "x" << QStringList{"X"};
        QTest::newRow("leaves the entry") << "fx" << QStringList{"FRAES1", "FX"};
        QTest::newRow("second entry") << "S" << QStringList{"STANDARD"};
    }
    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, expected);
        edit()->selectAll();
        QTest::keyClicks(edit(), keys);
        QCOMPARE(reported, expected);
        QCOMPARE(combo->currentText(), expected.last());
    }

    void completedPartIsSelected()
    {
        edit()->selectAll();
        QTest::keyClicks(edit(), "f");
        QCOMPARE(edit()->selectedText(), QStringLiteral("RAES1"));
    }

    void deletingDoesNotComplete()
    {
        edit()->selectAll();
        QTest::keyClicks(edit(), "f");
        QTest::keyClick(edit(), Qt::Key_Backspace); // removes the completed part
        QCOMPARE(combo->currentText(), QStringLiteral("F"));
        QTest::keyClick(edit(), Qt::Key_Backspace);
        QCOMPARE(reported, (QStringList{"FRAES1", "F", ""}));
    }

    void choosingAnEntry()
    {
        combo->setCurrentIndex(0);
        emit combo->activated(0); // as the popup does
        QCOMPARE(reported, QStringList{"DREH"});
        emit combo->activated(0); // chosen again: nothing changes
        QCOMPARE(reported, QStringList{"DREH"});
        QTest::keyClick(edit(), Qt::Key_Return); // Enter on the shown entry
        QCOMPARE(reported, QStringList{"DREH"});
    }

    void programTextReportsNothing()
    {
        input->setText("neu");
        combo->setEditText("fraes1"); // as the window-state store does
        QCOMPARE(combo->currentText(), QStringLiteral("FRAES1"));
        QVERIFY(reported.isEmpty());
    }
};

QTEST_MAIN(TestMachineListInput)
#include "tst_MachineListInput.moc"
