#include "TestEnvironment.h"
#include "app/MessageBox.h"
#include "app/WendrixMain.h"
#include "editing/TextFileEditor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// The file commands as the main window wires them: name field, Enter, buttons, view options.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void typeANameAndPressEnter()
    {
        TestEnvironment env;
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        TMainApp window;
        MessageBox::setAutoAnswer(std::nullopt);
        const QString source = window.Profile.SourcePath;
        QVERIFY(QDir(source).exists());
        const QString program = QDir(source).filePath(QStringLiteral("P1.nc"));
        {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%\r\nN10 X1\r\n");
        }
        auto *editor = window.findChild<TextFileEditor *>(QStringLiteral("Editor"));
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("edName"));
        QVERIFY(editor && name);
        QCOMPARE(editor->Color(), EditorColors::Silver);

        name->setText(QStringLiteral("P1"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(window.CurrentFile(), program);
        QVERIFY(editor->IsOpen() && editor->ReadOnly());
        QCOMPARE(window.StatusPanel(2), program);

        window.findChild<QToolButton *>(QStringLiteral("sbEdit"))->click();
        QCOMPARE(editor->Color(), EditorColors::InfoBk);
        QTest::keyClicks(editor, QStringLiteral("G0"));

        auto *lineNumbers = window.findChild<QAction *>(QStringLiteral("smZeilennummer"));
        lineNumbers->trigger();
        QCOMPARE(editor->ShowLineNumbers(), lineNumbers->isChecked());

        window.findChild<QToolButton *>(QStringLiteral("sbSave"))->click();
        QVERIFY(window.CurrentFile().isEmpty());
        QVERIFY(!editor->IsOpen());
        QVERIFY(window.StatusPanel(2).isEmpty());
        QVERIFY(name->text().isEmpty());
        QFile file(program);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("G0%\r\nN10 X1\r\n"));
    }
};

QTEST_MAIN(TestMainWindowFiles)
#include "tst_MainWindowFiles.moc"
