#include "app/MainWindow.h"
#include "library/gui/MessageBox.h"
#include "transfer/TransferSession.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ProfileStore.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

// Unsaved edits in the main window: the "*" marks, and the question "Änderungen an <Name>
// speichern?" before every command that empties or replaces the editor's text. The machine
// sits on a pseudo-terminal, so that no port report gets between the scripted answers.
class TestMainWindowUnsavedEdits : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PseudoTerminal> m_machine;
    std::unique_ptr<MainWindow> m_app;
    TextFileEditor *m_editor = nullptr;

    template <typename T> T *control(const char *name) { return m_app->findChild<T *>(QLatin1String(name)); }
    QString source(const QString &name) const { return QDir(m_app->profile().SourcePath).filePath(name); }

    // Opens P1.nc, switches editing on and types "G0" at its start.
    void openAndEdit()
    {
        control<QLineEdit>("programNameEdit")->setText(QStringLiteral("P1"));
        control<QToolButton>("openButton")->click();
        QCOMPARE(m_app->currentFile(), source("P1.nc"));
        control<QToolButton>("editButton")->click();
        QTest::keyClicks(m_editor, QStringLiteral("G0"));
        QVERIFY(m_editor->isModified());
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_machine = std::make_unique<PseudoTerminal>();
        m_machine->mapToComPort(1);
        // A second machine on the same line, for the machine switch (only stored machines are
        // switched to).
        MachineProfile other;
        setProfileDefaults(other, QStringLiteral("X"));
        other.ComPort = 1;
        writeOptionsGroup(other, SettingsRoot::User, optionsKeyPath(other.MachineName));
        writeComPortGroup(other, SettingsRoot::User, comPortKeyPath(other.MachineName));
        m_app = std::make_unique<MainWindow>();
        m_editor = control<TextFileEditor>("editor");
        WriteFile(source("P1.nc"), "%\r\nN5 X1\r\nN7 M30\r\n");
        WriteFile(source("P2.nc"), "P2\r\n");
        m_app->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->session().port().isOpen(), 2000);
    }
    void cleanup()
    {
        m_app.reset();
        m_machine.reset();
        m_env.reset();
    }

    void marksShowUnsavedEdits()
    {
        auto *mark = control<QLabel>("modifiedMark");
        QVERIFY(mark);
        QCOMPARE(m_app->windowTitle(), QStringLiteral("Wendrix"));
        control<QLineEdit>("programNameEdit")->setText(QStringLiteral("P1"));
        control<QToolButton>("openButton")->click();
        // Opened read-only: title and status bar say so and name the key that changes it.
        const QString hint = QStringLiteral("schreibgeschützt – zum Bearbeiten Strg+E");
        QCOMPARE(m_app->windowTitle(), QStringLiteral("P1.nc (%1) - Wendrix").arg(hint));
        QCOMPARE(control<QLabel>("editStateLabel")->text(), QStringLiteral("schreibgeschützt"));
        QCOMPARE(control<QLabel>("editStateLabel")->toolTip(), hint);
        QVERIFY(control<QLabel>("editStateLabel")->isVisible());
        QVERIFY(
            control<QToolButton>("editButton")->toolTip().contains(QStringLiteral("zum Ändern freigeben")));
        QVERIFY(mark->isHidden());

        m_app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
        QTest::keyClick(m_editor, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!m_editor->isReadOnly());
        QCOMPARE(m_app->windowTitle(), QStringLiteral("P1.nc - Wendrix"));
        QVERIFY(control<QLabel>("editStateLabel")->isHidden());
        QVERIFY(control<QToolButton>("editButton")
                    ->toolTip()
                    .contains(QStringLiteral("wieder vor Änderungen schützen")));
        QTest::keyClick(m_editor, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(m_editor->isReadOnly());
        QCOMPARE(control<QLabel>("editStateLabel")->toolTip(), hint);

        control<QToolButton>("editButton")->click();
        QTest::keyClicks(m_editor, QStringLiteral("G0"));
        QCOMPARE(m_app->windowTitle(), QStringLiteral("*P1.nc - Wendrix"));
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->text(), QStringLiteral("*"));
        // Left of the name, which the field shows at its right edge.
        auto *name = control<QLineEdit>("programNameEdit");
        QVERIFY(mark->geometry().right() < name->width() - name->fontMetrics().horizontalAdvance("P1"));

        control<QToolButton>("storeButton")->click(); // stored in place and closed
        QCOMPARE(ReadFile(source("P1.nc")), QByteArray("G0%\r\nN5 X1\r\nN7 M30\r\n"));
        QCOMPARE(m_app->windowTitle(), QStringLiteral("Wendrix"));
        QVERIFY(control<QLabel>("editStateLabel")->isHidden());
        QVERIFY(mark->isHidden());
    }

    // Each command, answered Ja, Nein and Abbrechen: Ja saves the edits and goes on, Nein goes
    // on without them, Abbrechen leaves program, edits and window as they were.
    void questionBeforeDroppingEdits_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        for (const char *command : {"close", "machine switch", "open", "stop", "F2", "F1"}) {
            QTest::addRow("%s, Ja", command) << command << int(QMessageBox::Yes);
            QTest::addRow("%s, Nein", command) << command << int(QMessageBox::No);
            QTest::addRow("%s, Abbrechen", command) << command << int(QMessageBox::Cancel);
        }
    }

    void questionBeforeDroppingEdits()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        openAndEdit();
        const QString machine = m_app->profile().MachineName;
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        const QString program = source("P1.nc"); // a machine switch changes the source folder
        bool closed = false;
        if (command == "close") {
            closed = m_app->close();
        } else if (command == "machine switch") {
            QLineEdit *edit = control<QComboBox>("machineCombo")->lineEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("x"));
        } else if (command == "open") {
            control<QLineEdit>("programNameEdit")->setText(QStringLiteral("P2"));
            control<QToolButton>("openButton")->click();
        } else if (command == "stop") {
            control<QToolButton>("stopButton")->click();
        } else if (command == "F2") {
            m_app->onHotKey(Qt::Key_F2);
        } else {
            m_app->onHotKey(Qt::Key_F1);
        }
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Änderungen an P1.nc speichern?"));

        const QByteArray stored = ReadFile(program);
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(stored, QByteArray("%\r\nN5 X1\r\nN7 M30\r\n"));
            QVERIFY(!closed);
            QCOMPARE(m_app->currentFile(), source("P1.nc"));
            QVERIFY(m_editor->isModified() && !m_editor->isReadOnly());
            QCOMPARE(m_editor->document().line(0), QStringLiteral("G0%"));
            QCOMPARE(m_app->profile().MachineName, machine);
            QCOMPARE(control<QComboBox>("machineCombo")->currentText(), machine);
            QCOMPARE(m_app->windowTitle(), QStringLiteral("*P1.nc - Wendrix"));
            return;
        }
        // The edits are in the file after Ja and nowhere after Nein.
        const QByteArray withEdits = answer == QMessageBox::Yes ? "G0%" : "%";
        if (command == "F2")
            QCOMPARE(stored, withEdits + "\r\nN0010 X1\r\nN0020 M30\r\n");
        else
            QCOMPARE(stored, withEdits + "\r\nN5 X1\r\nN7 M30\r\n");
        if (command != "close") // the closed window keeps what it showed
            QVERIFY(!m_editor->isModified());
        if (command == "close")
            QVERIFY(closed);
        else if (command == "machine switch")
            QCOMPARE(m_app->profile().MachineName, QStringLiteral("X"));
        else if (command == "open")
            QCOMPARE(m_app->currentFile(), source("P2.nc"));
        else if (command == "F2")
            QCOMPARE(m_editor->document().line(1), QStringLiteral("N0010 X1")); // reopened, renumbered
        if (command == "machine switch" || command == "stop" || command == "F1")
            QVERIFY(!m_editor->isOpen() && m_app->currentFile().isEmpty());
    }

    // A close by the system asks nothing: the edits go beside the program, never over a file,
    // and the program's own file stays as stored.
    void shutdownKeepsEditsBesideTheProgram()
    {
        WriteFile(source("P1 (ungesichert).nc"), "older\r\n");
        openAndEdit();
        const int shown = MessageBox::shownCount();
        m_app->closeForShutdown(QStringLiteral("Programm beendet (SIGTERM)"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->isVisible(), 5000);
        QCOMPARE(MessageBox::shownCount(), shown);
        QCOMPARE(ReadFile(source("P1.nc")), QByteArray("%\r\nN5 X1\r\nN7 M30\r\n"));
        QCOMPARE(ReadFile(source("P1 (ungesichert).nc")), QByteArray("older\r\n"));
        QCOMPARE(ReadFile(source("P1 (ungesichert 2).nc")), QByteArray("G0%\r\nN5 X1\r\nN7 M30\r\n"));
        QVERIFY(ReadFile(m_app->profile().LogbookFile)
                    .contains("[A] Ungesicherte \xc4nderungen gespeichert als " +
                              source("P1 (ungesichert 2).nc").toLocal8Bit()));
    }

    // Without edits nothing is asked.
    void unmodifiedProgramIsClosedWithoutQuestion()
    {
        control<QLineEdit>("programNameEdit")->setText(QStringLiteral("P1"));
        control<QToolButton>("openButton")->click();
        const int shown = MessageBox::shownCount();
        control<QToolButton>("stopButton")->click();
        QVERIFY(!m_editor->isOpen());
        QVERIFY(m_app->close());
        QCOMPARE(MessageBox::shownCount(), shown);
    }
};

QTEST_MAIN(TestMainWindowUnsavedEdits)
#include "tst_MainWindowUnsavedEdits.moc"
