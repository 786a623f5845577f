/*
 * Drives ProgramFiles, which opens, stores, saves under a new name, creates, deletes and watches
 * programs. It runs with a real TextFileEditor and two QLineEdit fields for name and extension, in
 * a source folder inside a TestEnvironment. The chooser hooks are lambdas that record each call as
 * text in m_chooserCalls and return m_chosen, and message boxes are answered through
 * MessageBox::setNextAnswer or setAutoAnswer. programShown writes m_panel and m_image, and
 * application errors are collected in m_errors. init rebuilds all of this and creates P1.nc and
 * P1.txt, so every case starts from those two files.
 */
#include "TestEnvironment.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ApplicationError.h"
#include "library/MachineProfile.h"
#include "library/gui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTest>

// The file commands of the main window on a temporary source folder, with the real editor
// and name fields; the choosers and message boxes are answered by the test.
class TestProgramFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Only SourcePath is set. ProgramFiles gets it through a lambda, so cases that change it after
    // init (a trailing '/', a missing folder) see the new value used by the next command.
    MachineProfile m_profile;
    std::unique_ptr<TextFileEditor> m_editor;
    std::unique_ptr<QLineEdit> m_name;
    std::unique_ptr<QLineEdit> m_filter;
    std::unique_ptr<ProgramFiles> m_files;
    QString m_panel;
    // -1 until programShown first fires; then 0 after an empty path and 1 after a shown program.
    int m_image = -1;
    QStringList m_errors;
    // Each chooser call as "simple folder name ext", "explorer pattern" or "save folder name ext".
    // Cases join the list with ';' to see which chooser ran and with what arguments, and an empty
    // join means none ran.
    QStringList m_chooserCalls;
    // What every chooser returns. It is empty after init, and in the open cases an empty answer
    // opens nothing.
    QString m_chosen;

    QString source(const QString &name) const { return QDir(m_profile.SourcePath).filePath(name); }

    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A missing file reads as "<missing>", so one comparison covers both the bytes and whether
        // the file exists at all, as changedOnDisk's keptEdits column uses.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void openByName(const QString &name)
    {
        m_name->setText(name);
        m_files->openNamedProgram();
    }

    // keyClicks sends real key events, so the text goes through the editor's own editing,
    // read-only check and modified flag.
    void type(const QString &text) { QTest::keyClicks(m_editor.get(), text); }

    // The state every command that clears the program must leave: no open editor, an empty
    // CurrentFile, an empty panel path and image 0.
    void verifyClosed()
    {
        QVERIFY(!m_editor->isOpen());
        QVERIFY(m_files->CurrentFile.isEmpty());
        QVERIFY(m_panel.isEmpty());
        QCOMPARE(m_image, 0);
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_profile = MachineProfile{};
        m_profile.SourcePath = m_env->path(QStringLiteral("Quelle"));
        QDir().mkpath(m_profile.SourcePath);
        m_editor = std::make_unique<TextFileEditor>();
        m_name = std::make_unique<QLineEdit>();
        m_filter = std::make_unique<QLineEdit>(QStringLiteral("nc"));
        m_panel.clear();
        m_image = -1;
        m_errors.clear();
        m_chooserCalls.clear();
        m_chosen.clear();
        // Collects reported errors in m_errors so cases can count failures; cleanup removes the
        // handler again.
        setApplicationErrorHandler([this](const QString &message) { m_errors << message; });
        // The first argument returns the source folder; cases that change m_profile.SourcePath
        // after init see the next command use the new value.
        m_files = std::make_unique<ProgramFiles>([this] { return m_profile.SourcePath; }, *m_editor, *m_name,
                                                 *m_filter, nullptr);
        connect(m_files.get(), &ProgramFiles::programShown, this, [this](const QString &path) {
            m_panel = path;
            m_image = path.isEmpty() ? 0 : 1;
        });
        // As the main window connects them.
        connect(m_name.get(), &QLineEdit::textChanged, m_files.get(), &ProgramFiles::onNameEdited);
        // With the connection above, every edit of the name or the extension field reaches
        // ProgramFiles. NamedFile follows both fields, as namedFileFollowsBothFields checks.
        connect(m_filter.get(), &QLineEdit::textChanged, m_files.get(), &ProgramFiles::onExtensionEdited);
        m_files->chooseSimple = [this](const QString &folder, const QString &name, const QString &ext) {
            m_chooserCalls << QStringLiteral("simple %1 %2 %3").arg(folder, name, ext);
            return m_chosen;
        };
        m_files->chooseExplorer = [this](const QString &pattern) {
            m_chooserCalls << QStringLiteral("explorer %1").arg(pattern);
            return m_chosen;
        };
        m_files->chooseSaveFile = [this](const QString &folder, const QString &name, const QString &ext) {
            m_chooserCalls << QStringLiteral("save %1 %2 %3").arg(folder, name, ext);
            return m_chosen;
        };
        // Two programs share the name P1. Typing P1 alone must pick P1.nc through the extension
        // field's "nc", and typing P1.txt must pick the other file.
        put(source("P1.nc"), "%\r\nN10 X1\r\n");
        put(source("P1.txt"), "TEXT\r\n");
    }

    void cleanup()
    {
        setApplicationErrorHandler({});
        m_files.reset();
    }

    void openByTypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("simpleBrowser");
        QTest::addColumn<QString>("opened");  // file name in the source folder, empty: none
        QTest::addColumn<QString>("chooser"); // the chooser call, with <Q> for the source folder
        QTest::newRow("name without extension") << "P1" << true << "P1.nc"
                                                << "";
        QTest::newRow("extension typed wins") << "P1.txt" << true << "P1.txt"
                                              << "";
        QTest::newRow("missing name, simple browser") << "P9" << true << ""
                                                      << "simple <Q> P9 nc";
        QTest::newRow("star, simple browser") << "P*" << true << ""
                                              << "simple <Q> P* nc";
        QTest::newRow("star, file selection window") << "P*" << false << ""
                                                     << "explorer <Q>/*.nc";
        QTest::newRow("missing name, file selection window") << "P9.txt" << false << ""
                                                             << "explorer <Q>/P9.txt";
    }

    void openByTypedName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, simpleBrowser);
        QFETCH(QString, opened);
        QFETCH(QString, chooser);
        m_files->UseSimpleBrowser = simpleBrowser;
        openByName(typed);
        // <Q> in the expected call is replaced by the source folder, and an empty expectation
        // requires that no chooser ran.
        QCOMPARE(m_chooserCalls.join(';'), QString(chooser).replace("<Q>", m_profile.SourcePath));
        QCOMPARE(m_files->CurrentFile, opened.isEmpty() ? QString() : source(opened));
        QCOMPARE(m_editor->isOpen(), !opened.isEmpty());
        QCOMPARE(m_name->text(), typed); // the name fields stay as typed
        if (!opened.isEmpty()) {
            // A program opened by name starts read-only in the BtnFace colour, and the panel and
            // image report its path.
            QVERIFY(m_editor->isReadOnly());
            QCOMPARE(m_editor->color(), EditorColors::BtnFace);
            QCOMPARE(m_panel, source(opened));
            QCOMPARE(m_image, 1);
        }
    }

    // The star opens the chooser, and a file picked in another folder becomes CurrentFile. Its
    // base name and suffix then fill the two fields, so NamedFile points into the source folder,
    // not into the file's own folder.
    void chosenFileFillsTheNameFields()
    {
        const QString other = m_env->path(QStringLiteral("anders.cnc"));
        put(other, "N1\r\n");
        m_chosen = other;
        openByName(QStringLiteral("*"));
        QCOMPARE(m_files->CurrentFile, other);
        QCOMPARE(m_name->text(), QStringLiteral("anders"));
        QCOMPARE(m_filter->text(), QStringLiteral("cnc"));
        QCOMPARE(m_files->NamedFile, source("anders.cnc"));
    }

    // toggleEditing makes the editor writable in the InfoBk colour. The store writes the typed G0
    // before the first line of the file P1 was opened from, then closes the program and empties
    // the name field.
    void storeInPlaceWritesTheEditedText()
    {
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        QVERIFY(!m_editor->isReadOnly());
        QCOMPARE(m_editor->color(), EditorColors::InfoBk);
        type(QStringLiteral("G0"));
        m_files->storeInSourceFolder();
        QCOMPARE(read(source("P1.nc")), QByteArray("G0%\r\nN10 X1\r\n"));
        verifyClosed();
        QVERIFY(m_name->text().isEmpty());
    }

    void storeUnderANewNameRenames_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("unchanged") << false;
        QTest::newRow("edited before") << true;
    }

    // Renaming to P2 before the store writes the text, edited or not, to P2.nc and removes P1.nc.
    // No question appears because P2.nc did not exist.
    void storeUnderANewNameRenames()
    {
        QFETCH(bool, edited);
        openByName(QStringLiteral("P1"));
        if (edited) {
            m_files->toggleEditing();
            type(QStringLiteral("G0"));
        }
        m_name->setText(QStringLiteral("P2"));
        m_files->storeInSourceFolder();
        QVERIFY(!QFile::exists(source("P1.nc")));
        QCOMPARE(read(source("P2.nc")),
                 edited ? QByteArray("G0%\r\nN10 X1\r\n") : QByteArray("%\r\nN10 X1\r\n"));
        QCOMPARE(MessageBox::shownCount(), 0);
        verifyClosed();
    }

    // P5 is missing in the source folder, so the chooser returns the file in the other folder.
    // Storing writes it into the source folder under its own name and removes it from the other
    // folder.
    void storeMovesAProgramFromAnotherFolder()
    {
        const QString other = m_env->path(QStringLiteral("P5.nc"));
        put(other, "N5\r\n");
        m_chosen = other;
        openByName(QStringLiteral("P5"));
        QCOMPARE(m_files->CurrentFile, other);
        m_files->storeInSourceFolder();
        QVERIFY(!QFile::exists(other));
        QCOMPARE(read(source("P5.nc")), QByteArray("N5\r\n"));
    }

    // The answer is held as an int so a plain column can carry it; p1Kept says whether P1.nc still
    // exists afterwards.
    void overwriteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("p2After");
        QTest::addColumn<bool>("p1Kept");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QByteArray("G0%\r\nN10 X1\r\n") << false;
        QTest::newRow("no") << int(QMessageBox::No) << QByteArray("P2\r\n") << true;
    }

    // Yes writes the edited text over the other file; No stores nothing and keeps the
    // program with its edits in the editor.
    void overwriteQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, p2After);
        QFETCH(bool, p1Kept);
        put(source("P2.nc"), "P2\r\n");
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        m_name->setText(QStringLiteral("P2"));
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        m_files->storeInSourceFolder();
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Vorhandene Datei überschreiben?"));
        QCOMPARE(read(source("P2.nc")), p2After);
        QCOMPARE(QFile::exists(source("P1.nc")), p1Kept);
        if (answer == QMessageBox::Yes) {
            verifyClosed();
            return;
        }
        // After No, P1.nc on disk is untouched, and the editor still holds P1 with its edits while
        // the name field keeps P2.
        QCOMPARE(read(source("P1.nc")), QByteArray("%\r\nN10 X1\r\n"));
        QVERIFY(m_editor->isOpen() && m_editor->isModified());
        QCOMPARE(m_editor->document().line(0), QStringLiteral("G0%"));
        QCOMPARE(m_files->CurrentFile, source("P1.nc"));
        QCOMPARE(m_name->text(), QStringLiteral("P2"));
    }

    // An empty name would store a hidden file ".nc": refused with a message, the program
    // and its edits stay.
    void storeWithoutNameIsRefused()
    {
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        // Both a null string and a string of blanks count as no name. Each try shows the refusal
        // once and leaves the program and its edits open.
        for (const QString &empty : {QString(), QStringLiteral("  ")}) {
            m_name->setText(empty);
            const int shown = MessageBox::shownCount();
            MessageBox::setNextAnswer(QMessageBox::Ok);
            m_files->storeInSourceFolder();
            QCOMPARE(MessageBox::shownCount(), shown + 1);
            QCOMPARE(MessageBox::lastText(),
                     QStringLiteral("Das Programm hat keinen Namen. Bitte einen Namen eingeben."));
            // With hidden files included, exactly one name in the folder contains ".nc", so
            // neither ".nc" nor "  .nc" was created.
            QVERIFY(QDir(m_profile.SourcePath).entryList(QDir::Files | QDir::Hidden).filter(".nc").size() ==
                    1);
            QVERIFY(!QFile::exists(source(".nc")) && !QFile::exists(source("  .nc")));
            QVERIFY(m_editor->isOpen() && m_editor->isModified());
            QCOMPARE(m_files->CurrentFile, source("P1.nc"));
        }
        QCOMPARE(read(source("P1.nc")), QByteArray("%\r\nN10 X1\r\n"));
    }

    void storeNeverDeletesTheFileItWrote()
    {
        // The source folder spelled with a trailing separator: the name fields give
        // ".../Quelle//P1.nc", the chooser gave ".../Quelle/P1.nc"; both are one file.
        m_profile.SourcePath += QLatin1Char('/');
        m_chosen = source("P1.nc");
        openByName(QStringLiteral("*"));
        // The two paths differ only by the doubled separator, so as plain strings they name
        // different files although both reach P1.nc.
        QVERIFY(m_files->NamedFile != m_files->CurrentFile);
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        MessageBox::setAutoAnswer(QMessageBox::Yes);
        // Every question is answered Yes. The check after the store is that P1.nc holds the edits
        // rather than being removed as the old name.
        m_files->storeInSourceFolder();
        MessageBox::setAutoAnswer(std::nullopt);
        QCOMPARE(read(m_chosen), QByteArray("G0%\r\nN10 X1\r\n"));
    }

    // saveAs hands the source folder, the name P1 and the extension nc to the save chooser. It
    // writes the text to the chosen path and then closes the program.
    void saveUnderAChosenName()
    {
        openByName(QStringLiteral("P1"));
        m_chosen = m_env->path(QStringLiteral("kopie.nc"));
        m_files->saveAs();
        QCOMPARE(m_chooserCalls.join(';'), QStringLiteral("save %1 P1 nc").arg(m_profile.SourcePath));
        QCOMPARE(read(m_chosen), QByteArray("%\r\nN10 X1\r\n"));
        verifyClosed();
    }

    void newProgramTwiceInOneSecond()
    {
        // Start right after a second begins, so both commands fall into the same second.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().msec() < 300, 2000);
        m_files->createFromTemplate();
        const QString first = m_files->CurrentFile;
        m_files->toggleEditing();
        type(QStringLiteral("X"));
        MessageBox::setNextAnswer(QMessageBox::Yes);
        m_files->createFromTemplate(); // saves the first, then replaces it with the template
        QCOMPARE(m_files->CurrentFile, first);
        // Both commands ended on one path, so the edits saved at Yes were then replaced by the
        // template.
        QCOMPARE(read(first), QByteArray("%\r\nN0010 \r\nN0020 M30\r\n"));
        // The generated name has 19 characters, and the file is that name plus ".nc" in the source
        // folder.
        QCOMPARE(m_name->text().size(), 19);
        QCOMPARE(first, source(m_name->text() + ".nc"));
        QVERIFY(m_editor->isOpen() && m_editor->isReadOnly());
        // The template's three lines each end in CR LF, and the final line end reads as an empty
        // fourth line, as lineEnds shows.
        QCOMPARE(m_editor->document().lineCount(), 4);
    }

    // Every command that empties or replaces the editor's text asks about unsaved edits: Yes
    // saves them and goes on, No drops them and goes on, Cancel leaves everything as it was.
    void unsavedEditsAreAskedFor_data()
    {
        // Four commands times Yes, No and Cancel. p1After holds P1.nc's bytes when it still
        // exists. shownAfter uses "*" for a new program whose name is not known in advance.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("p1After");
        QTest::addColumn<QString>("shownAfter"); // file in the source folder, empty: none
        const QByteArray edited("G0%\r\nN10 X1\r\n");
        const QByteArray stored("%\r\nN10 X1\r\n");
        const struct
        {
            const char *command;
            const char *openedFile; // what the command shows when it goes on
        } commands[] = {
            {"open by name", "P2.nc"}, {"open by chooser", "P2.nc"}, {"new", "*"}, {"delete", ""}};
        // Cancel always leaves P1.nc shown. Yes and No differ only in whether P1.nc receives the
        // edits before the command goes on.
        for (const auto &c : commands) {
            QTest::addRow("%s, yes", c.command)
                << c.command << int(QMessageBox::Yes) << edited << c.openedFile;
            QTest::addRow("%s, no", c.command) << c.command << int(QMessageBox::No) << stored << c.openedFile;
            QTest::addRow("%s, cancel", c.command)
                << c.command << int(QMessageBox::Cancel) << stored << "P1.nc";
        }
    }

    void unsavedEditsAreAskedFor()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QByteArray, p1After);
        QFETCH(QString, shownAfter);
        put(source("P2.nc"), "P2\r\n");
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        QVERIFY(m_editor->isModified());
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        if (command == "open by name") {
            openByName(QStringLiteral("P2"));
        } else if (command == "open by chooser") {
            m_chosen = source("P2.nc");
            openByName(QStringLiteral("*"));
        } else if (command == "new") {
            m_files->createFromTemplate();
        } else {
            // Delete first asks about the unsaved edits and then asks whether to delete. After
            // Cancel on the first question the delete question never comes, so it gets no answer
            // here.
            if (answer != QMessageBox::Cancel)
                MessageBox::setNextAnswer(QMessageBox::Yes); // "Vorhandene Datei löschen?"
            m_files->deleteProgram();
        }
        // shownCount only has to grow, because delete can show two boxes.
        QVERIFY(MessageBox::shownCount() > shown);
        QCOMPARE(MessageBox::lastText(), command == "delete" && answer != QMessageBox::Cancel
                                             ? QStringLiteral("Vorhandene Datei löschen?")
                                             : QStringLiteral("Änderungen an P1.nc speichern?"));
        // A completed delete removes P1.nc whether the edits were saved or dropped.
        if (command == "delete" && answer != QMessageBox::Cancel)
            QVERIFY(!QFile::exists(source("P1.nc")));
        else
            QCOMPARE(read(source("P1.nc")), p1After);
        if (answer == QMessageBox::Cancel) {
            // Nothing happened: the program and its edits are still there.
            QCOMPARE(m_files->CurrentFile, source("P1.nc"));
            QVERIFY(m_editor->isModified() && !m_editor->isReadOnly());
            QCOMPARE(m_editor->document().line(0), QStringLiteral("G0%"));
        } else if (shownAfter.isEmpty()) {
            verifyClosed();
        } else if (shownAfter == "*") {
            QVERIFY(m_files->CurrentFile != source("P1.nc") && m_editor->isOpen());
        } else {
            QCOMPARE(m_files->CurrentFile, source(shownAfter));
        }
    }

    // A program without edits is dropped or replaced without a question.
    void unmodifiedProgramIsNotAskedFor()
    {
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        // saveFile writes the edits through the editor itself and clears the modified flag. After
        // that, neither the next open nor the new program may ask anything.
        QVERIFY(m_editor->saveFile(m_files->CurrentFile));
        QVERIFY(!m_editor->isModified());
        const int shown = MessageBox::shownCount();
        put(source("P2.nc"), "P2\r\n");
        openByName(QStringLiteral("P2"));
        m_files->createFromTemplate();
        QCOMPARE(MessageBox::shownCount(), shown);
    }

    // A save that fails at Yes is reported and the edits stay: the command does not go on.
    void failedSaveAtYesKeepsTheEdits()
    {
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        QVERIFY(QFile::remove(source("P1.nc")));
        // With the whole source folder gone, the save at Yes cannot be written. Exactly one error
        // is reported, P1.nc stays current with its edits, and no new program replaces it.
        QVERIFY(QDir(m_profile.SourcePath).removeRecursively());
        MessageBox::setNextAnswer(QMessageBox::Yes);
        m_files->createFromTemplate();
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(m_files->CurrentFile, source("P1.nc"));
        QVERIFY(m_editor->isModified());
    }

    // SourcePath names a folder that does not exist, so creating from the template reports one
    // error and opens nothing.
    void newProgramInAMissingFolderIsReported()
    {
        m_profile.SourcePath = m_env->path(QStringLiteral("gibtsnicht"));
        m_files->createFromTemplate();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!m_editor->isOpen());
    }

    // open says whether P1 is shown before the delete or only typed into the name field. With only
    // the typed name, P1.nc is still there after a Yes.
    void deleteProgram_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("p1Kept");
        QTest::newRow("yes") << true << int(QMessageBox::Yes) << false;
        QTest::newRow("no") << true << int(QMessageBox::No) << true;
        QTest::newRow("typed name, nothing open") << false << int(QMessageBox::Yes) << true;
    }

    void deleteProgram()
    {
        QFETCH(bool, open);
        QFETCH(int, answer);
        QFETCH(bool, p1Kept);
        if (open)
            openByName(QStringLiteral("P1"));
        else
            m_name->setText(QStringLiteral("P1"));
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        m_files->deleteProgram();
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Vorhandene Datei löschen?"));
        QCOMPARE(QFile::exists(source("P1.nc")), p1Kept);
        // Yes closes the program and empties the name field; otherwise the editor stays open only
        // if a program was shown.
        if (answer == QMessageBox::Yes) {
            verifyClosed();
            QVERIFY(m_name->text().isEmpty());
        } else {
            QCOMPARE(m_editor->isOpen(), open);
        }
    }

    // A file that cannot be removed (a folder took its name) is said so, and the editor keeps
    // showing the program instead of reporting it deleted.
    void undeletableFileStaysShown()
    {
        openByName(QStringLiteral("P1"));
        QVERIFY(QFile::remove(source("P1.nc")));
        // mkpath turns P1.nc into a folder that holds a subfolder, so removing that path as a file
        // fails.
        QVERIFY(QDir().mkpath(source("P1.nc") + "/darin"));
        const int shown = MessageBox::shownCount();
        MessageBox::setAutoAnswer(QMessageBox::Yes);
        m_files->deleteProgram();
        MessageBox::setAutoAnswer(std::nullopt);
        QCOMPARE(MessageBox::shownCount(), shown + 2); // the question, then the failure
        QVERIFY2(MessageBox::lastText().startsWith("Die Datei " + QDir::toNativeSeparators(source("P1.nc")) +
                                                   " konnte nicht gelöscht werden: "),
                 qPrintable(MessageBox::lastText()));
        // The failed delete leaves the program open and current rather than closing it.
        QVERIFY(m_editor->isOpen());
        QCOMPARE(m_files->CurrentFile, source("P1.nc"));
    }

    void refusedFileLeavesNothingShown()
    {
        openByName(QStringLiteral("P1"));
        // One line longer than MaxLineLength makes the next open refuse the file.
        put(source("lang.nc"), QByteArray(TextDocument::MaxLineLength + 1, 'X'));
        openByName(QStringLiteral("lang"));
        // The refusal reports one error that says "zu lang", closes what was shown and keeps the
        // typed name.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.front().contains(QStringLiteral("zu lang")));
        verifyClosed();
        QCOMPARE(m_name->text(), QStringLiteral("lang"));
        // The program shown before stays as it was on disk when "Erstellen" saves next.
        m_files->createFromTemplate();
        QCOMPARE(read(source("P1.nc")), QByteArray("%\r\nN10 X1\r\n"));
    }

    // NamedFile stays empty while the name field is empty. Afterwards it is the source folder plus
    // the name, a dot and the extension field, and it changes with either field.
    void namedFileFollowsBothFields()
    {
        QVERIFY(m_files->NamedFile.isEmpty());
        m_name->setText(QStringLiteral("A"));
        QCOMPARE(m_files->NamedFile, source("A.nc"));
        m_filter->setText(QStringLiteral("txt"));
        QCOMPARE(m_files->NamedFile, source("A.txt"));
    }

    // The program's file is written by someone else while it is shown (a machine punched the
    // same program): the editor asks, and neither version is lost unasked.
    void changedOnDisk_data()
    {
        // Each row pairs edited or not with the answer to the reload question. Yes reloads the
        // machine's version. No keeps the shown text. Save, used only with edits, writes the edits
        // to "P1 (geändert).nc" and then reloads.
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("shownLine");    // the editor's second line afterwards
        QTest::addColumn<QByteArray>("keptEdits"); // "P1 (geändert).nc"
        const QByteArray none("<missing>");
        QTest::newRow("unmodified, reloaded") << false << QMessageBox::Yes << "N20 MASCHINE" << none;
        QTest::newRow("unmodified, not reloaded") << false << QMessageBox::No << "N10 X1" << none;
        QTest::newRow("edited, reloaded") << true << QMessageBox::Yes << "N20 MASCHINE" << none;
        QTest::newRow("edited, kept under a new name")
            << true << QMessageBox::Save << "N20 MASCHINE" << QByteArray("G0%\r\nN10 X1\r\n");
        QTest::newRow("edited, editing goes on") << true << QMessageBox::No << "N10 X1" << none;
    }
    void changedOnDisk()
    {
        QFETCH(bool, edited);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, shownLine);
        QFETCH(QByteArray, keptEdits);
        const QByteArray machine("%\r\nN20 MASCHINE\r\n");
        openByName(QStringLiteral("P1"));
        if (edited) {
            m_files->toggleEditing();
            type(QStringLiteral("G0"));
        }
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(answer);
        QSaveFile other(source("P1.nc")); // written as a reception stores it: replaced whole
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(machine);
        QVERIFY(other.commit());
        // The question comes from the file watch after the commit, so QTRY_COMPARE polls until
        // exactly one box was shown.
        QTRY_COMPARE(MessageBox::shownCount(), shown + 1);
        QVERIFY2(
            MessageBox::lastText().startsWith(QStringLiteral("„P1.nc“ wurde außerhalb geändert. Neu laden?")),
            qPrintable(MessageBox::lastText()));
        QCOMPARE(m_editor->document().line(1), shownLine);
        QCOMPARE(read(source("P1 (geändert).nc")), keptEdits);
        QCOMPARE(read(source("P1.nc")), machine);
        QCOMPARE(m_files->CurrentFile, source("P1.nc"));

        // Storing now replaces the machine's version only when the user says so; text without
        // edits is not written over it at all.
        const bool editsLeft = m_editor->isModified();
        if (editsLeft)
            MessageBox::setNextAnswer(QMessageBox::No);
        // With edits left (the No rows), saveInPlace asks whether to overwrite and gets No.
        // Without edits it writes nothing and asks nothing. Either way the machine's bytes stay in
        // P1.nc.
        m_files->saveInPlace();
        QCOMPARE(MessageBox::shownCount(), shown + 1 + (editsLeft ? 1 : 0));
        if (editsLeft)
            QCOMPARE(MessageBox::lastText(),
                     QStringLiteral("„P1.nc“ wurde außerhalb geändert. Mit Ihren Änderungen überschreiben?"));
        QCOMPARE(read(source("P1.nc")), machine);
        QCOMPARE(m_editor->isModified(), editsLeft);
        // Waits two settle periods so that any late watch event caused by the reload or the
        // refused save would already have shown a second box.
        QTest::qWait(ProgramFileWatch::SettleMs * 2);
        QCOMPARE(MessageBox::shownCount(), shown + 1 + (editsLeft ? 1 : 0)); // one question per version
    }

    // The program's own writes are no outside change.
    void ownSaveAsksNothing()
    {
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        const int shown = MessageBox::shownCount();
        m_files->saveInPlace();
        QCOMPARE(read(source("P1.nc")), QByteArray("G0%\r\nN10 X1\r\n"));
        // Three settle periods pass without a question, and changedOutside stays false after the
        // program's own save.
        QTest::qWait(ProgramFileWatch::SettleMs * 3);
        QCOMPARE(MessageBox::shownCount(), shown);
        QVERIFY(!m_files->changedOutside());
        QVERIFY(m_editor->isOpen() && !m_editor->isReadOnly());
    }

    // The store button under another name, after the machine wrote the program: the
    // machine's file is neither moved nor deleted; the edits go to the new name.
    void storeNeverDeletesAVersionWrittenOutside()
    {
        openByName(QStringLiteral("P1"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        // put rewrites P1.nc while the edits are open, which counts as an outside change before
        // the store.
        put(source("P1.nc"), "%\r\nN20 MASCHINE\r\n");
        m_name->setText(QStringLiteral("P2"));
        MessageBox::setAutoAnswer(QMessageBox::No); // a question about the change: not now
        m_files->storeInSourceFolder();
        MessageBox::setAutoAnswer(std::nullopt);
        QCOMPARE(read(source("P1.nc")), QByteArray("%\r\nN20 MASCHINE\r\n"));
        // P1.nc keeps the outside version, and the edits land in P2.nc.
        QCOMPARE(read(source("P2.nc")), QByteArray("G0%\r\nN10 X1\r\n"));
    }

    // A program without an extension keeps its name: no "FLANSCH." beside "FLANSCH".
    void programWithoutExtension()
    {
        // P1's "nc" name is absent here, so the chooser supplies FLANSCH. Both CurrentFile and
        // NamedFile are then the bare name, and with an empty extension no dot is added.
        put(source("FLANSCH"), "%\r\nN10 X1\r\n");
        m_chosen = source("FLANSCH");
        openByName(QStringLiteral("FLANSCH"));
        QCOMPARE(m_files->CurrentFile, source("FLANSCH"));
        QCOMPARE(m_files->NamedFile, source("FLANSCH"));
        m_files->toggleEditing();
        type(QStringLiteral("G0"));
        // Save in place writes FLANSCH itself and keeps the editor open, and the later store
        // writes the same file again.
        m_files->saveInPlace();
        QVERIFY(m_editor->isOpen());
        QCOMPARE(read(source("FLANSCH")), QByteArray("G0%\r\nN10 X1\r\n"));
        type(QStringLiteral("G1"));
        m_files->storeInSourceFolder();
        QCOMPARE(read(source("FLANSCH")), QByteArray("G0G1%\r\nN10 X1\r\n"));
        QVERIFY(!QFile::exists(source("FLANSCH.")));
        // Exactly one regular file in the folder contains FLANSCH in its name, so no dotted twin
        // was created beside it.
        QCOMPARE(QDir(m_profile.SourcePath).entryList(QDir::Files).filter("FLANSCH"), QStringList{"FLANSCH"});
    }
};

QTEST_MAIN(TestProgramFiles)
#include "tst_ProgramFiles.moc"
