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

    // Shown as stored, sorted without regard to case, each machine once.
    void listIsSortedAsStored()
    {
        QCOMPARE(input->machines(), (QStringList{"dreh", "FRAES1", "Standard"}));
        QCOMPARE(combo->currentText(), QStringLiteral("Standard"));
        input->addMachine("Fraes1");
        input->addMachine("Bohr");
        input->addMachine("Stoßmaschine");
        QCOMPARE(input->machines(), (QStringList{"Bohr", "dreh", "FRAES1", "Standard", "Stoßmaschine"}));
        QCOMPARE(combo->currentText(), QStringLiteral("Standard"));
        input->setMachines({"Große", "GROSSE", "große", "Fräse"});
        QCOMPARE(input->machines(), (QStringList{"Fräse", "GROSSE", "Große"}));
        QVERIFY(reported.isEmpty());
    }

    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one letter completes") << "f" << QStringList{"FRAES1"};
        QTest::newRow("typing on through the completion") << "fr" << QStringList{"FRAES1", "FRAES1"};
        QTest::newRow("no entry: the text typed") << "x" << QStringList{"x"};
        QTest::newRow("leaves the entry") << "fx" << QStringList{"FRAES1", "Fx"};
        QTest::newRow("second entry") << "S" << QStringList{"Standard"};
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
        QCOMPARE(reported, QStringList{"dreh"});
        emit combo->activated(0); // chosen again: nothing changes
        QCOMPARE(reported, QStringList{"dreh"});
        QTest::keyClick(edit(), Qt::Key_Return); // Enter on the shown entry
        QCOMPARE(reported, QStringList{"dreh"});
    }

    void programTextReportsNothing()
    {
        input->setText("neu");
        combo->setEditText("fraes1"); // as the window-state store does
        QCOMPARE(combo->currentText(), QStringLiteral("fraes1"));
        QVERIFY(reported.isEmpty());
    }
};

QTEST_MAIN(TestMachineListInput)
#include "tst_MachineListInput.moc"
