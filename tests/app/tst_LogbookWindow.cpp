#include "app/LogbookWindow.h"
#include "app/MainWindow.h"
#include "library/Logbook.h"
#include "library/LogbookFollower.h"
#include "library/gui/MessageBox.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

// "Datei" / "Logbuch anzeigen" on the real main window: the current machine's logbook,
// following the lines the program appends, with find on Ctrl+F.
class TestLogbookWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
    }
    void cleanup()
    {
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    void showsAndFollowsTheCurrentLogbook()
    {
        MainWindow app;
        app.show();
        const QString logbook = app.profile().LogbookFile;
        QVERIFY(QDir().mkpath(QFileInfo(logbook).absolutePath()));
        WriteFile(logbook, "16.12.26 07:59:00 [R] Empfang freigeben\r\n"
                           "16.12.26 08:00:00 [T] Ende der \xdc"
                           "bertragung\r\n");

        app.findChild<QAction *>(QStringLiteral("logbookAction"))->trigger();
        auto *window = app.findChild<LogbookWindow *>(QStringLiteral("LogbookWindow"));
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Logbuch %1").arg(app.profile().MachineName));
        QCOMPARE(window->text(), QStringLiteral("16.12.26 07:59:00 [R] Empfang freigeben\n"
                                                "16.12.26 08:00:00 [T] Ende der Übertragung\n"));
        window->follower()->setInterval(20);
        window->showLogbook(app.profile().MachineName, logbook);

        appendToLogbook(logbook, QStringLiteral("16.12.26 08:05:00 [A] Protokoll beendet"));
        QTRY_VERIFY(window->text().endsWith(QStringLiteral("[A] Protokoll beendet\n")));
        auto *view = window->findChild<QPlainTextEdit *>(QStringLiteral("logbookView"));
        QTRY_VERIFY(view->textCursor().atEnd() ||
                    view->verticalScrollBar()->value() == view->verticalScrollBar()->maximum());

        // Ctrl+F goes to the find field; Enter finds, a missing text is said so.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        auto *find = window->findChild<QLineEdit *>(QStringLiteral("findEdit"));
        QTRY_VERIFY(find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("Empfang"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("Empfang"));
        QVERIFY(window->isVisible()); // Enter in the find field finds, it does not close
        find->setText(QStringLiteral("Fräser"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("findResult"))->text(),
                 QStringLiteral("„Fräser“ nicht gefunden"));

        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestLogbookWindow)
#include "tst_LogbookWindow.moc"
