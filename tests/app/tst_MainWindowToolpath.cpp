/*
 * Tests the toolpath view of the main window, which is rebuilt in a fresh environment for each
 * test. The editor, the view and the switching action are looked up by object name, and a helper
 * writes a program into the profile's source folder and opens it. The tests switch the view from
 * action and toolbar button, check that its checked state survives a close and a new window
 * through the settings, and check that caret and canvas clicks pick the matching moves and that an
 * edit is drawn again.
 */
#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "editing/gui/TextFileEditor.h"
#include "editing/gui/ToolpathCanvas.h"
#include "editing/gui/ToolpathView.h"
#include "library/gui/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <memory>

// "Werkzeugweg" in the main window: switched from the menu "Bearbeiten" and the toolbar, kept
// with the window options, and following the editor both ways.
class TestMainWindowToolpath : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MainWindow> window;
    TextFileEditor *editor = nullptr;
    ToolpathView *view = nullptr;

    // Looked up anew on each call, because the window is replaced in keptWithTheWindowOptions.
    QAction *toolpathAction() const { return window->findChild<QAction *>(QStringLiteral("toolpathAction")); }
    void createWindow()
    {
        MessageBox::setAutoAnswer(QMessageBox::Ok); // no serial port here: answer its report
        window = std::make_unique<MainWindow>();
        // Only the window's construction is answered automatically; later boxes in a test are not.
        MessageBox::setAutoAnswer(std::nullopt);
        editor = window->findChild<TextFileEditor *>(QStringLiteral("editor"));
        view = window->findChild<ToolpathView *>(QStringLiteral("toolpathView"));
        QVERIFY(editor && view && toolpathAction());
    }
    void openProgram(const QByteArray &content)
    {
        // The file goes into the machine's source folder, so it is opened from where the window
        // expects programs.
        const QString path = QDir(window->profile().SourcePath).filePath(QStringLiteral("O1000.nc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(window->openProgram(path));
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        createWindow();
    }
    void cleanup()
    {
        window.reset();
        env.reset();
    }

    void switchedFromTheMenuAndTheToolbar()
    {
        window->show();
        QVERIFY(!toolpathAction()->isChecked());
        QVERIFY(!view->isVisible());
        toolpathAction()->trigger();
        QVERIFY(view->isVisible());
        auto *button = window->findChild<QToolButton *>(QStringLiteral("toolpathButton"));
        QVERIFY(button->isChecked());
        button->click();
        QVERIFY(!view->isVisible());
        QVERIFY(!toolpathAction()->isChecked());
    }

    void keptWithTheWindowOptions()
    {
        toolpathAction()->setChecked(true);
        // QSettings then reads the stored value back as the int 1 for the checked action.
        window->close(); // stores the window's state and options
        QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                           QStringLiteral("Wendrix"))
                     .value(QStringLiteral("SOFTWARE/Wendrix/Main/Options/Werkzeugweg.Checked"))
                     .toInt(),
                 1);
        // The new window reads the option back; the view only counts as visible after the window
        // is shown.
        window.reset();
        createWindow();
        QVERIFY(toolpathAction()->isChecked());
        window->show();
        QVERIFY(view->isVisible());
    }

    void caretAndMoveBothWays()
    {
        window->resize(900, 600);
        window->show();
        toolpathAction()->trigger();
        openProgram("%\r\nG0 X0 Y0\r\nG1 X10 F100\r\nY10\r\nX0\r\nY0\r\nM30\r\n");
        // The program has five moves: G0 to X0 Y0, G1 to X10, then Y10, X0 and Y0; the wait covers
        // the interpretation running in the background.
        QTRY_COMPARE(view->toolpath().moves.size(), size_t(5));
        QTRY_VERIFY(!view->isInterpreting());

        // The caret on line 3 ("Y10"): its move is the current one.
        editor->setFocus();
        editor->setCaretLine(2);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(editor->document().caret().line, 3);
        QCOMPARE(view->canvas()->currentMoves(), std::make_pair(2, 3));

        // A click on the top edge ("X0", line 4) puts the caret there.
        const QPoint onTopEdge = view->canvas()->camera().project({5, 10, 0}).toPoint();
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, onTopEdge);
        QCOMPARE(editor->document().caret().line, 4);
        QCOMPARE(view->canvas()->currentMoves(), std::make_pair(3, 4));

        // An edit is drawn after a pause.
        window->findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        editor->setCaretLine(6);
        QTest::keyClicks(editor, QStringLiteral("G1 Z-5\r"));
        QTRY_COMPARE(view->toolpath().moves.size(), size_t(6));
    }
};

QTEST_MAIN(TestMainWindowToolpath)
#include "tst_MainWindowToolpath.moc"
