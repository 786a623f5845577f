#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "editing/gui/TextFileEditor.h"
#include "library/gui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

QStringList EditorLines(const TextFileEditor &editor)
{
    QStringList lines;
    for (int i = 0; i < editor.document().lineCount(); ++i)
        lines << editor.document().line(i);
    return lines;
}

// Fills a modal dialog of the window as soon as it is shown, then presses one of its buttons.
void AnswerDialog(QWidget &window, const QString &dialogName, const std::function<void(QDialog *)> &fill,
                  const QString &button)
{
    QTimer::singleShot(0, &window, [&window, dialogName, fill, button] {
        auto *dialog = window.findChild<QDialog *>(dialogName);
        QVERIFY(dialog && dialog->isVisible());
        fill(dialog);
        dialog->findChild<QPushButton *>(button)->click();
    });
}

void SetText(QDialog *dialog, const QString &field, const QString &text)
{
    dialog->findChild<QLineEdit *>(field)->setText(text);
}

} // namespace

// Renumbering, find and replace and printing as the main window runs them.
class TestMainWindowEditing : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MainWindow> window;
    TextFileEditor *editor = nullptr;

    QString openProgram(const QByteArray &content, bool editable)
    {
        const QString path = QDir(window->profile().SourcePath).filePath(QStringLiteral("O1000.nc"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        window->openProgram(path);
        if (editable)
            window->findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        return path;
    }
    void trigger(const char *action) { window->findChild<QAction *>(QLatin1String(action))->trigger(); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok); // no serial port here: answer its report
        window = std::make_unique<MainWindow>();
        MessageBox::setAutoAnswer(std::nullopt);
        editor = window->findChild<TextFileEditor *>(QStringLiteral("editor"));
        QVERIFY(editor);
    }
    void cleanup()
    {
        window.reset();
        env.reset();
    }

    void renumberSavesRewritesAndReopens()
    {
        const QString path = openProgram("%\r\nN5 G0 X0\r\n  N7   G1 X5  \r\nN20 M30\r\n", true);
        QTest::keyClicks(editor, QStringLiteral("(A)")); // unsaved change at the start
        trigger("renumberAction");
        QCOMPARE(ReadFile(path), QByteArray("(A)%\r\nN0010 G0 X0\r\nN0020 G1 X5\r\nN0030 M30\r\n"));
        QCOMPARE(window->currentFile(), path);
        QVERIFY(editor->isOpen() && !editor->isModified());
        QCOMPARE(EditorLines(*editor).value(1), QStringLiteral("N0010 G0 X0"));

        window->closeProgram();
        trigger("renumberAction"); // no program: nothing happens
        QVERIFY(!editor->isOpen());
    }

    // Renumbering (the menu and F2) is one step of the undo history, also for a program
    // opened read-only: Undo gives the old numbers back, Redo the new ones.
    void renumberingIsUndoneInOneStep_data()
    {
        QTest::addColumn<bool>("hotKey");
        QTest::addColumn<bool>("editable");
        QTest::newRow("menu, read-only") << false << false;
        QTest::newRow("menu, editable") << false << true;
        QTest::newRow("F2, read-only") << true << false;
    }
    void renumberingIsUndoneInOneStep()
    {
        QFETCH(bool, hotKey);
        QFETCH(bool, editable);
        const QByteArray program("%\r\nN5 G0 X0\r\nN7 G1 X5\r\nN20 M30\r\n");
        const QString path = openProgram(program, editable);
        auto *undo = window->findChild<QAction *>(QStringLiteral("undoAction"));
        QVERIFY(!undo->isEnabled());
        if (hotKey)
            window->onHotKey(Qt::Key_F2);
        else
            trigger("renumberAction");
        QCOMPARE(EditorLines(*editor), (QStringList{"%", "N0010 G0 X0", "N0020 G1 X5", "N0030 M30", ""}));
        QVERIFY(undo->isEnabled());
        trigger("undoAction");
        QCOMPARE(EditorLines(*editor), (QStringList{"%", "N5 G0 X0", "N7 G1 X5", "N20 M30", ""}));
        QVERIFY(!undo->isEnabled());   // one step took it all back
        QVERIFY(editor->isModified()); // the file holds the renumbered program
        QCOMPARE(ReadFile(path), QByteArray("%\r\nN0010 G0 X0\r\nN0020 G1 X5\r\nN0030 M30\r\n"));
        trigger("redoAction");
        QCOMPARE(EditorLines(*editor).value(1), QStringLiteral("N0010 G0 X0"));
    }

    // The menu items follow the editor's undo history; Ctrl+S stores the program in its own
    // file and leaves it open, editable, under its name.
    void undoRedoItemsAndCtrlS()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->findChild<QLineEdit *>(QStringLiteral("programNameEdit"))->setText(QStringLiteral("O1000"));
        const QString path = openProgram("N10\r\n", true);
        auto *undo = window->findChild<QAction *>(QStringLiteral("undoAction"));
        auto *redo = window->findChild<QAction *>(QStringLiteral("redoAction"));
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("X1"));
        QVERIFY(undo->isEnabled() && !redo->isEnabled());
        trigger("undoAction");
        QCOMPARE(EditorLines(*editor).value(0), QStringLiteral("N10"));
        QVERIFY(!undo->isEnabled() && redo->isEnabled());
        trigger("redoAction");
        QCOMPARE(EditorLines(*editor).value(0), QStringLiteral("X1N10"));
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadFile(path), QByteArray("X1N10\r\n"));
        QVERIFY(editor->isOpen() && !editor->isReadOnly() && !editor->isModified());
        QCOMPARE(window->currentFile(), path);
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("programNameEdit"))->text(),
                 QStringLiteral("O1000"));
        QVERIFY(undo->isEnabled()); // the history stays
    }

    // Alt+B in the editor opens the menu "Bearbeiten"; the editor gets no "b".
    void altLetterOpensTheMenu()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        openProgram("N10\r\n", true);
        editor->setFocus();
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_B, QStringLiteral("b"), Qt::AltModifier);
        auto *menu = window->findChild<QMenu *>(QStringLiteral("editMenu"));
        QTRY_VERIFY(menu->isVisible());
        menu->close();
        QCOMPARE(EditorLines(*editor).value(0), QStringLiteral("N10"));
    }

    void findAndFindAgain()
    {
        openProgram("G0 X10\r\nG1 x20\r\n", false);
        AnswerDialog(
            *window, "FindDialog", [](QDialog *d) { SetText(d, "searchEdit", "x"); }, "okButton");
        trigger("findAction");
        QCOMPARE(editor->document().selectionStart(), (TextPosition{0, 3}));
        QVERIFY(window->findChild<QAction *>(QStringLiteral("findNextAction"))->isEnabled());

        trigger("findNextAction");
        QCOMPARE(editor->document().selectionStart(), (TextPosition{1, 3}));
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        trigger("findNextAction");
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Suchwort 'x' nicht gefunden"));

        // Cancelled: no search, no message.
        AnswerDialog(
            *window, "FindDialog", [](QDialog *d) { SetText(d, "searchEdit", "Q"); }, "cancelButton");
        trigger("findAction");
        QCOMPARE(MessageBox::shownCount(), shown + 1);
    }

    void replaceOneByOneAsksForEach()
    {
        openProgram("X1 X2\r\nX3\r\n", true);
        AnswerDialog(
            *window, "ReplaceDialog",
            [](QDialog *d) {
                SetText(d, "searchEdit", "x");
                SetText(d, "replacementEdit", "Y");
                d->findChild<QCheckBox *>(QStringLiteral("fromStartCheck"))->setChecked(true);
            },
            "okButton");
        const int shown = MessageBox::shownCount();
        // Exactly the answers the run takes: one left over would answer a later test's box.
        for (auto answer : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes})
            MessageBox::setNextAnswer(answer);
        trigger("replaceAction");
        QCOMPARE(EditorLines(*editor), (QStringList{"Y1 X2", "Y3", ""}));
        QCOMPARE(MessageBox::shownCount(), shown + 3); // the last Yes ends the run without a message
    }

    void replaceAllAndNothingFound()
    {
        openProgram("X1 X2\r\nX3\r\n", true);
        const auto fill = [](QDialog *d) {
            SetText(d, "searchEdit", "X");
            SetText(d, "replacementEdit", "Z");
            d->findChild<QCheckBox *>(QStringLiteral("fromStartCheck"))->setChecked(true);
        };
        AnswerDialog(*window, "ReplaceDialog", fill, "replaceAllButton");
        const int shown = MessageBox::shownCount();
        trigger("replaceAction");
        QCOMPARE(EditorLines(*editor), (QStringList{"Z1 Z2", "Z3", ""}));
        QCOMPARE(MessageBox::shownCount(), shown);

        AnswerDialog(*window, "ReplaceDialog", fill, "replaceAllButton");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        trigger("replaceAction");
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Suchwort'X' nicht gefunden"));
    }

    // A read-only program is offered for editing instead of reporting a word that is there
    // as not found: Ja releases it and replaces, Nein ends without a message.
    void replaceOnAReadOnlyProgram_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Ja") << int(QMessageBox::Yes) << QStringList{"Z1 Z2", "Z3", ""};
        QTest::newRow("Nein") << int(QMessageBox::No) << QStringList{"X1 X2", "X3", ""};
    }

    void replaceOnAReadOnlyProgram()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, lines);
        openProgram("X1 X2\r\nX3\r\n", false);
        AnswerDialog(
            *window, "ReplaceDialog",
            [](QDialog *d) {
                SetText(d, "searchEdit", "X");
                SetText(d, "replacementEdit", "Z");
            },
            "replaceAllButton");
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        trigger("replaceAction");
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(),
                 QStringLiteral("Das Programm ist schreibgeschützt. Zum Bearbeiten freigeben?"));
        QCOMPARE(EditorLines(*editor), lines);
        QCOMPARE(editor->isReadOnly(), answer != QMessageBox::Yes);
        QCOMPARE(editor->color(), answer == QMessageBox::Yes ? EditorColors::InfoBk : EditorColors::BtnFace);
    }

    void emptyEditorOpensNoDialog()
    {
        auto *findDialog = window->findChild<QDialog *>(QStringLiteral("FindDialog"));
        bool shown = false;
        QTimer::singleShot(0, window.get(), [&] {
            shown = findDialog->isVisible();
            findDialog->reject();
        });
        trigger("findAction");
        trigger("replaceAction");
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        window->findChild<QMenu *>(QStringLiteral("editMenu"))->aboutToShow();
        QVERIFY(!window->findChild<QAction *>(QStringLiteral("findNextAction"))->isEnabled());
    }

    void printWithoutPrinterIsReported()
    {
        openProgram("%\r\nN10 G0\r\n", false);
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        window->findChild<QToolButton *>(QStringLiteral("printButton"))->click();
        if (QPrinterInfo::defaultPrinter().isNull()) {
            QCOMPARE(MessageBox::shownCount(), shown + 1);
            QCOMPARE(MessageBox::lastText(), QStringLiteral("Es ist kein Standarddrucker eingerichtet."));
        }
    }
};

QTEST_MAIN(TestMainWindowEditing)
#include "tst_MainWindowEditing.moc"
