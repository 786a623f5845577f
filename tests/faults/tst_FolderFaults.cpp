// Folders that vanish under the running main window: the source folder while a program is
// saved, renumbered or created, the logbook folder while a program is received. The operator
// gets a clear message, the program in the editor stays there, no file appears where the
// folder was, and a received program is stored all the same.

#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "editing/gui/TextFileEditor.h"
#include "library/gui/MessageBox.h"
#include "transfer/TransferSession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestFolderFaults : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MainWindow> window;
    TextFileEditor *editor = nullptr;

    template <typename T> T *control(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    void trigger(const char *action) { control<QAction>(action)->trigger(); }

    // Opens a program for editing, types a change, then the source folder goes away.
    QString editProgramAndLoseTheFolder()
    {
        const QString path = QDir(window->profile().SourcePath).filePath(QStringLiteral("O1000.nc"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("%\r\nN5 G0 X0\r\nN20 M30\r\n");
        file.close();
        control<QLineEdit>("programNameEdit")->setText(QStringLiteral("O1000"));
        control<QToolButton>("openButton")->click();
        if (window->currentFile() != path)
            return QString();
        control<QToolButton>("editButton")->click();
        QTest::keyClicks(editor, QStringLiteral("(GEAENDERT)"));
        QDir(window->profile().SourcePath).removeRecursively();
        return path;
    }

    // The message came, the changed program is still in the editor, and nothing was written
    // where the folder was.
    void verifyProgramKept(int boxesBefore)
    {
        QCOMPARE(MessageBox::shownCount(), boxesBefore + 1);
        QVERIFY2(!MessageBox::lastText().isEmpty(), "an empty message");
        QVERIFY(editor->isOpen());
        QCOMPARE(editor->document().line(0), QStringLiteral("(GEAENDERT)%"));
        QVERIFY(!QDir(window->profile().SourcePath).exists());
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok); // no serial port in most rows: answer its report
        window = std::make_unique<MainWindow>();
        editor = window->findChild<TextFileEditor *>(QStringLiteral("editor"));
        QVERIFY(editor);
    }

    void cleanup()
    {
        window.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    void saving_data()
    {
        QTest::addColumn<QString>("name"); // in the name field when saving
        QTest::newRow("same name") << "O1000";
        QTest::newRow("new name") << "O2000";
    }

    void saving()
    {
        QFETCH(QString, name);
        const QString path = editProgramAndLoseTheFolder();
        QVERIFY(!path.isEmpty());
        control<QLineEdit>("programNameEdit")->setText(name);
        const int boxes = MessageBox::shownCount();
        control<QToolButton>("storeButton")->click();
        verifyProgramKept(boxes);
        QCOMPARE(window->currentFile(), path);
    }

    void renumbering()
    {
        QVERIFY(!editProgramAndLoseTheFolder().isEmpty());
        const int boxes = MessageBox::shownCount();
        trigger("renumberAction");
        verifyProgramKept(boxes);
    }

    // Creating saves the open program first; that fails, so nothing new is begun.
    void creatingWithAProgramOpen()
    {
        const QString path = editProgramAndLoseTheFolder();
        QVERIFY(!path.isEmpty());
        const int boxes = MessageBox::shownCount();
        trigger("newProgramAction");
        verifyProgramKept(boxes);
        QCOMPARE(window->currentFile(), path);
    }

    // With no program open, the new program cannot be written: the message, and no name is
    // left in the name field for a file that does not exist.
    void creatingWithNothingOpen()
    {
        QDir(window->profile().SourcePath).removeRecursively();
        const int boxes = MessageBox::shownCount();
        trigger("newProgramAction");
        QCOMPARE(MessageBox::shownCount(), boxes + 1);
        QVERIFY(!editor->isOpen());
        QVERIFY(control<QLineEdit>("programNameEdit")->text().isEmpty());
        QVERIFY(!QDir(window->profile().SourcePath).exists());
    }

    // Without its logbook folder (here one of its own) the program receives and stores as
    // usual; the logbook lines are lost without a word, as for any logbook that cannot be
    // opened.
    void receivingWithoutTheLogbookFolder()
    {
        window.reset();
        PseudoTerminal machine;
        QVERIFY(machine.isValid());
        machine.mapToComPort(1);
        window = std::make_unique<MainWindow>();
        QTRY_VERIFY_WITH_TIMEOUT(window->session().port().isOpen(), 3000);
        window->profile().ExitDelay = 1;
        window->profile().LogPath = env->path(QStringLiteral("Logbuch"));
        window->profile().LogbookFile = window->profile().LogPath + QStringLiteral("/Standard.txt");
        QVERIFY(QDir().mkpath(window->profile().LogPath));
        QVERIFY(QDir(window->profile().LogPath).removeRecursively());
        const int boxes = MessageBox::shownCount();

        machine.write("%\r\n(WELLE)\r\nN10 G0 X0\r\nM30\r\n%");
        QTRY_VERIFY(window->session().reception().Receiving);
        QTRY_VERIFY_WITH_TIMEOUT(!window->session().reception().Receiving, 5000);
        const QByteArray stored =
            ReadFile(QDir(window->profile().SourcePath).filePath(QStringLiteral("WELLE")));
        QVERIFY2(stored.endsWith("%\r\n(WELLE)\r\nN10 G0 X0\r\nM30\r\n"), stored.constData());
        QCOMPARE(MessageBox::shownCount(), boxes);
        QVERIFY(!QFileInfo::exists(window->profile().LogbookFile));
    }
};

QTEST_MAIN(TestFolderFaults)
#include "tst_FolderFaults.moc"
