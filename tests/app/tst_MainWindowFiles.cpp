#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "editing/gui/TextFileEditor.h"
#include "library/gui/MessageBox.h"
#include "versions/ProgramVersions.h"
#include "versions/gui/CompareWindow.h"
#include "versions/gui/VersionListDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// The file commands as the main window wires them: name field, Enter, buttons, view options.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    // The status bar tells how the program shown is encoded; a UTF-8 program reads right.
    void encodingIsShown()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        MainWindow window;
        MessageBox::setAutoAnswer(std::nullopt);
        window.show();
        const QString source = window.profile().SourcePath;
        WriteFile(QDir(source).filePath(QStringLiteral("CAM.nc")), "%\r\nN10 (\xC3\x84USSERE KONTUR)\r\n");
        WriteFile(QDir(source).filePath(QStringLiteral("ALT.nc")), "%\r\nN10 (\xC4USSERE KONTUR)\r\n");
        auto *label = window.findChild<QLabel *>(QStringLiteral("encodingLabel"));
        auto *editor = window.findChild<TextFileEditor *>(QStringLiteral("editor"));
        QVERIFY(label && label->isHidden());
        for (const auto &[name, shown] : {std::pair{"CAM.nc", "UTF-8"}, std::pair{"ALT.nc", "ANSI 1252"}}) {
            QVERIFY(window.openProgram(QDir(source).filePath(QLatin1String(name))));
            QCOMPARE(editor->document().line(1), QStringLiteral("N10 (ÄUSSERE KONTUR)"));
            QCOMPARE(label->text(), QLatin1String(shown));
            QVERIFY(label->isVisible());
        }
        window.closeProgram();
        QVERIFY(label->isHidden());
    }

    void typeANameAndPressEnter()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        MainWindow window;
        MessageBox::setAutoAnswer(std::nullopt);
        const QString source = window.profile().SourcePath;
        QVERIFY(QDir(source).exists());
        const QString program = QDir(source).filePath(QStringLiteral("P1.nc"));
        {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%\r\nN10 X1\r\n");
        }
        auto *editor = window.findChild<TextFileEditor *>(QStringLiteral("editor"));
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("programNameEdit"));
        QVERIFY(editor && name);
        QCOMPARE(editor->color(), EditorColors::Silver);

        name->setText(QStringLiteral("P1"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(window.currentFile(), program);
        QVERIFY(editor->isOpen() && editor->isReadOnly());
        QCOMPARE(window.statusText(StatusPanel::Detail), program);

        window.findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        QCOMPARE(editor->color(), EditorColors::InfoBk);
        QTest::keyClicks(editor, QStringLiteral("G0"));

        auto *lineNumbers = window.findChild<QAction *>(QStringLiteral("showLineNumbersAction"));
        lineNumbers->trigger();
        QCOMPARE(editor->showLineNumbers(), lineNumbers->isChecked());

        window.findChild<QToolButton *>(QStringLiteral("storeButton"))->click();
        QVERIFY(window.currentFile().isEmpty());
        QVERIFY(!editor->isOpen());
        QVERIFY(window.statusText(StatusPanel::Detail).isEmpty());
        QVERIFY(name->text().isEmpty());
        QFile file(program);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("G0%\r\nN10 X1\r\n"));
    }

    // The store button with an emptied name field writes no hidden ".nc" file, and a "Nein"
    // to "Vorhandene Datei überschreiben?" keeps the program with its edits.
    void storeRefusalsKeepTheProgram()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        MainWindow window;
        MessageBox::setAutoAnswer(std::nullopt);
        const QDir source(window.profile().SourcePath);
        WriteFile(source.filePath("P1.nc"), "%\r\nN10 X1\r\n");
        WriteFile(source.filePath("P2.nc"), "P2\r\n");
        auto *editor = window.findChild<TextFileEditor *>(QStringLiteral("editor"));
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("programNameEdit"));
        auto *store = window.findChild<QToolButton *>(QStringLiteral("storeButton"));
        name->setText(QStringLiteral("P1"));
        QTest::keyClick(name, Qt::Key_Return);
        window.findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        QTest::keyClicks(editor, QStringLiteral("G0"));

        name->clear();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        store->click();
        QCOMPARE(MessageBox::lastText(),
                 QStringLiteral("Das Programm hat keinen Namen. Bitte einen Namen eingeben."));
        QVERIFY(!QFile::exists(source.filePath(".nc")));

        name->setText(QStringLiteral("P2"));
        MessageBox::setNextAnswer(QMessageBox::No);
        store->click();
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Vorhandene Datei überschreiben?"));
        QCOMPARE(ReadFile(source.filePath("P1.nc")), QByteArray("%\r\nN10 X1\r\n"));
        QCOMPARE(ReadFile(source.filePath("P2.nc")), QByteArray("P2\r\n"));
        QCOMPARE(window.currentFile(), source.filePath("P1.nc"));
        QVERIFY(editor->isOpen() && editor->isModified());
        QCOMPARE(editor->document().line(0), QStringLiteral("G0%"));
    }

    // Tab belongs to the editor: a tab character where it is editable, nothing where it is
    // read-only, never a move of the focus (to the send button, where Space would start a
    // send). Ctrl+Tab moves the focus on.
    void tabStaysInTheEditor()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        MainWindow window;
        MessageBox::setAutoAnswer(std::nullopt);
        WriteFile(QDir(window.profile().SourcePath).filePath("P1.nc"), "N10 X1\r\n");
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *editor = window.findChild<TextFileEditor *>(QStringLiteral("editor"));
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("programNameEdit"));
        name->setText(QStringLiteral("P1"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), editor);

        QTest::keyClick(editor, Qt::Key_Tab); // read-only: nothing
        QTest::keyClick(editor, Qt::Key_Backtab);
        QCOMPARE(editor->document().line(0), QStringLiteral("N10 X1"));
        QCOMPARE(QApplication::focusWidget(), editor);

        window.findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(editor->document().line(0), QStringLiteral("\t\tN10 X1"));
        QCOMPARE(QApplication::focusWidget(), editor);

        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != editor);
        QVERIFY(QApplication::focusWidget() != window.findChild<QToolButton *>(QStringLiteral("sendButton")));
        QCOMPARE(editor->document().line(0), QStringLiteral("\t\tN10 X1"));
    }

    // "Speichern" opens Qt's save dialog in German in the machine's source folder.
    void saveDialogStartsInTheSourceFolder()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        MainWindow window;
        MessageBox::setAutoAnswer(std::nullopt);
        const QString source = window.profile().SourcePath;
        WriteFile(QDir(source).filePath("P1.nc"), "N10 X1\r\n");
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("programNameEdit"));
        name->setText(QStringLiteral("P1"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(QDir::setCurrent(env.home()));

        QString title, folder, accept, cancel;
        QTimer::singleShot(0, &window, [&] {
            auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("SaveDialog"));
            QVERIFY(dialog && dialog->isVisible());
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            accept = dialog->labelText(QFileDialog::Accept);
            if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
                cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            dialog->reject();
        });
        window.findChild<QAction *>(QStringLiteral("saveAsAction"))->trigger();
        QCOMPARE(title, QStringLiteral("Speichern unter"));
        QCOMPARE(folder, QDir(source).absolutePath());
        QCOMPARE(accept, QStringLiteral("Speichern"));
        QCOMPARE(cancel, QStringLiteral("Abbrechen"));
        QCOMPARE(window.currentFile(), QDir(source).filePath("P1.nc")); // cancelled: still shown
    }

    // "Vergleichen" takes the program in the editor as the editor holds it, unsaved edits
    // included: against another file and against a version.
    void compareTakesUnsavedEdits()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        MainWindow window;
        MessageBox::setAutoAnswer(std::nullopt);
        const QString program = QDir(window.profile().SourcePath).filePath(QStringLiteral("P1.nc"));
        const QString other = QDir(window.profile().SourcePath).filePath(QStringLiteral("P2.nc"));
        WriteFile(program, "%\r\nN10 X1\r\n");
        WriteFile(other, "%\r\nN10 X1\r\n");
        VersionKeeping keeping;
        keeping.Enabled = true;
        keeping.Origin = ProgramVersions::Saved;
        QVERIFY(ProgramVersions::keep(program, keeping).Ok);
        QVERIFY(window.openProgram(program));
        window.findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        QTest::keyClicks(window.findChild<TextFileEditor *>(QStringLiteral("editor")), QStringLiteral("G0"));

        window.compareFiles(other, program);
        auto *compare = window.findChild<CompareWindow *>();
        QVERIFY(compare);
        QTRY_COMPARE(compare->summaryText(), QStringLiteral("1 Satz geändert"));
        compare->close();

        window.showVersions(program);
        auto *versions = window.findChild<VersionListDialog *>();
        QVERIFY(versions);
        QSignalSpy opened(versions, &VersionListDialog::windowOpened);
        versions->findChild<QPushButton *>(QStringLiteral("compareButton"))->click();
        QCOMPARE(opened.size(), 1);
        compare = qobject_cast<CompareWindow *>(opened.at(0).at(0).value<QWidget *>());
        QVERIFY(compare);
        QTRY_COMPARE(compare->summaryText(), QStringLiteral("1 Satz geändert"));
        QCOMPARE(ReadFile(program), QByteArray("%\r\nN10 X1\r\n")); // nothing saved
    }
};

QTEST_MAIN(TestMainWindowFiles)
#include "tst_MainWindowFiles.moc"
