/*
 * Tests a TextFileEditor through its public calls, key, mouse and input method events, the
 * clipboard and the accessibility interface, each on a file that put writes into the temporary
 * directory. Before every test, init installs an error handler that collects messages in m_errors,
 * so a test can tell a reported message from a silent refusal or a statusText signal. Most tests
 * start with openEditable. The helper text reads the whole document back with plain '\n' line
 * ends, whatever the file used. The clipboard belongs to the application, so each test that reads
 * it sets it first.
 */
#include "editing/gui/TextFileEditor.h"
#include "library/ApplicationError.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// The editor widget: clipboard rules, editing only while editable, what a closed editor
// writes, a refused file, typing as Qt's text widgets do it (input methods, AltGr,
// shortcuts), word movement, undo steps, the context menu and the geometry of caret,
// mouse and painted glyphs.
class TestTextFileEditor : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by put stay readable in every test.
    QTemporaryDir m_dir;
    // Messages handed to the application error handler; init clears them before each test.
    QStringList m_errors;

    // QFile opens WriteOnly, which truncates any earlier file of that name, and it closes on
    // leaving scope, so the bytes are on disk before the path is loaded.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Joins lines with '\n' only, which is why a file written with "\r\n" compares as "N10\n".
    static QString text(const TextFileEditor &editor)
    {
        return editor.document().textInRange({}, editor.document().endPosition());
    }

    // An editable editor on the given text, caret at the end of the first line.
    void openEditable(TextFileEditor &editor, const QByteArray &bytes)
    {
        QVERIFY(editor.loadFile(put("edit.nc", bytes)));
        editor.setReadOnly(false);
        editor.select({0, int(editor.document().line(0).size())}, {0, int(editor.document().line(0).size())});
    }

    static QMap<QString, bool> menuAvailability(TextFileEditor &editor)
    {
        // Builds a fresh menu on each call and deletes it through unique_ptr, so the enabled
        // states reflect the editor as it is now.
        std::unique_ptr<QMenu> menu(editor.createContextMenu());
        // Keyed by action text; QMap keeps its keys sorted, which is why contextMenu lists them in
        // alphabetical order.
        QMap<QString, bool> enabled;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                enabled.insert(action->text(), action->isEnabled());
        return enabled;
    }

private slots:
    void init()
    {
        m_errors.clear();
        // Records each message instead of showing it, so a test can count messages; the lambda
        // captures this, which lives as long as the test object.
        setApplicationErrorHandler([this](const QString &message) { m_errors << message; });
    }

    void copyGivesCrLf()
    {
        TextFileEditor editor;
        QVERIFY(editor.loadFile(put("a.nc", "N10\r\nN20\r\nN30\r\n")));
        // Sets a known text first, to show that copying with nothing selected leaves the clipboard
        // alone.
        QApplication::clipboard()->setText(QStringLiteral("vorher"));
        editor.copySelectionToClipboard(); // nothing selected: clipboard unchanged
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("vorher"));
        editor.select({0, 1}, {2, 1});
        editor.copySelectionToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10\r\nN20\r\nN"));
    }

    void pasteOnlyWhileEditable_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("after");
        // Both the paste and the typed key are ignored while read-only.
        QTest::newRow("read-only") << true << "N10\nN20\n";
        // The clipboard "A\r\nB\rC" replaces the selected "1". Both "\r\n" and a lone "\r" become
        // line breaks, so "N" + "A", "B" and "C" + "0" turn one line into three.
        QTest::newRow("editable") << false << "NA\nB\nC0\nN20\n";
    }

    void pasteOnlyWhileEditable()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, after);
        TextFileEditor editor;
        QVERIFY(editor.loadFile(put("b.nc", "N10\r\nN20\r\n")));
        editor.setReadOnly(readOnly);
        editor.select({0, 1}, {0, 2});
        QApplication::clipboard()->setText(QStringLiteral("A\r\nB\rC"));
        editor.pasteClipboard();
        QCOMPARE(text(editor), after);
        // Typed after the paste, to check that keys follow the same read-only rule.
        QTest::keyClicks(&editor, QStringLiteral("Z"));
        QCOMPARE(text(editor).contains('Z'), !readOnly);
    }

    void closedEditorWritesNothing()
    {
        TextFileEditor editor;
        const QString path = put("c.nc", "N10\r\n");
        QVERIFY(editor.loadFile(path));
        // Closing empties the document and the file name; saving a closed editor then still
        // returns true and leaves the file's bytes as they were.
        editor.setIsOpen(false);
        QVERIFY(editor.document().isEmpty());
        QVERIFY(editor.fileName().isEmpty());
        QVERIFY(editor.saveFile(path));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QCOMPARE(file.readAll(), QByteArray("N10\r\n"));
    }

    void refusedFileClosesTheEditor()
    {
        TextFileEditor editor;
        QVERIFY(editor.loadFile(put("d.nc", "N10\r\n")));
        // A line one byte over MaxLineLength is refused. The earlier file is dropped too, the
        // editor ends closed and empty, and exactly one message is reported.
        QVERIFY(!editor.loadFile(put("e.nc", QByteArray(TextDocument::MaxLineLength + 1, 'X'))));
        QVERIFY(!editor.isOpen());
        QVERIFY(editor.document().isEmpty());
        QCOMPARE(m_errors.size(), 1);
    }

    void pastingBeyondTheLimitIsReported()
    {
        TextFileEditor editor;
        QVERIFY(editor.loadFile(put("f.nc", "N10\r\n")));
        editor.setReadOnly(false);
        // Inserted into the line "N10", the paste would make a line of MaxLineLength + 3
        // characters, so it is reported once and the text stays as loaded.
        QApplication::clipboard()->setText(QString(TextDocument::MaxLineLength, QLatin1Char('X')));
        editor.pasteClipboard();
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(text(editor), QStringLiteral("N10\n"));
    }

    void editingKeys()
    {
        TextFileEditor editor;
        QVERIFY(editor.loadFile(put("g.nc", "  N10\r\n")));
        editor.setReadOnly(false);
        editor.select({0, 5}, {0, 5});
        // The new line starts with the two blanks of "  N10".
        QTest::keyClick(&editor, Qt::Key_Return); // keeps the indent of the line above
        QTest::keyClicks(&editor, QStringLiteral("N20"));
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QCOMPARE(text(editor), QStringLiteral("  N10\n  N2\n"));
        // Ctrl+Z undoes only the Backspace and brings back "N20", so the deletion is an undo step
        // apart from the typing before it.
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(editor), QStringLiteral("  N10\n  N20\n"));
    }

    // Keys with text: what Qt's text widgets insert, and what stays a command.
    void keyText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("after");
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << "a"
                                << "N10a";
        // Alt with a plain letter stays a command: nothing is inserted and the window's Alt+B
        // action fires.
        QTest::newRow("Alt+letter opens the menu") << int(Qt::Key_B) << int(Qt::AltModifier) << "b"
                                                   << "N10";
        QTest::newRow("Alt+Shift+letter is no text")
            << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ShiftModifier) << "B"
            << "N10";
        QTest::newRow("Alt+digit is no text") << int(Qt::Key_1) << int(Qt::AltModifier) << "1"
                                              << "N10";
        QTest::newRow("AltGr on Linux: @") << int(Qt::Key_At) << int(Qt::NoModifier) << "@"
                                           << "N10@";
        QTest::newRow("shifted") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A"
                                 << "N10A";
        // This row and the other Ctrl+Alt and GroupSwitch rows carry what AltGr produces on each
        // platform. They are inserted as text even though the window binds Ctrl+Alt+@ and
        // Ctrl+Alt+[.
        QTest::newRow("AltGr on Windows: @")
            << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier) << "@"
            << "N10@";
        QTest::newRow("AltGr on Windows: [")
            << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier | Qt::AltModifier) << "["
            << "N10[";
        QTest::newRow("AltGr on Linux: \\") << int(Qt::Key_Backslash) << int(Qt::GroupSwitchModifier) << "\\"
                                            << "N10\\";
        QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5"
                                      << "N105";
        // Ctrl+Plus inserts nothing but zooms one step, which is checked below.
        QTest::newRow("Ctrl+Plus zooms") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << "+"
                                         << "N10";
        // Ctrl+A carries a control character as its text; it is not inserted but selects all.
        QTest::newRow("Ctrl+A is no text") << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01"
                                           << "N10";
        // Ctrl+Alt+E with "€" is text as well, although the window binds Ctrl+Alt+E.
        QTest::newRow("euro") << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "€"
                              << "N10€";
    }

    void keyText()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(QString, after);
        // Only Alt+B is bound to the window's "menu" (as "&Bearbeiten" binds it).
        const bool menu = key == Qt::Key_B && modifiers == Qt::AltModifier;
        // In a window whose menu binds Ctrl+Alt+@ and Ctrl+A: text must still reach the editor.
        QWidget window;
        // Parented to the window, so the window's actions compete with the editor for each key.
        auto *editor = new TextFileEditor(&window);
        auto *shortcut = new QAction(&window);
        shortcut->setShortcuts({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_At),
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft),
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)});
        window.addAction(shortcut);
        bool shortcutFired = false;
        connect(shortcut, &QAction::triggered, this, [&] { shortcutFired = true; });
        auto *menuLetter = new QAction(&window); // as a menu "&Bearbeiten" binds it
        menuLetter->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
        window.addAction(menuLetter);
        bool menuOpened = false;
        connect(menuLetter, &QAction::triggered, this, [&] { menuOpened = true; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openEditable(*editor, "N10\r\n");
        editor->setFocus();
        const int zoom = editor->zoomSteps();
        // The text is passed explicitly with the key code and modifiers, so each row fixes what
        // the platform delivered.
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(key), keyText, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(text(*editor), after + "\n");
        // No row may trigger the window's Ctrl+Alt shortcuts, because the editor takes those keys
        // as text.
        QVERIFY(!shortcutFired);
        QCOMPARE(menuOpened, menu);
        if (key == Qt::Key_Plus)
            QCOMPARE(editor->zoomSteps(), zoom + 1);
        if (key == Qt::Key_A && modifiers == Qt::ControlModifier)
            QVERIFY(editor->document().hasSelection());
    }

    // A dead key as the compose input method sends it: first the accent as composition,
    // then the composed character; a replacement of the character before the caret.
    void inputMethodComposition()
    {
        TextFileEditor editor;
        openEditable(editor, "N10 X\r\n");
        QVERIFY(editor.testAttribute(Qt::WA_InputMethodEnabled));
        {
            // A composition-only event: "^" is shown as composition but not added to the text.
            QInputMethodEvent composing(QStringLiteral("^"), {});
            QApplication::sendEvent(&editor, &composing);
        }
        QCOMPARE(text(editor), QStringLiteral("N10 X\n")); // not yet text
        // While composing, the editor still reports a valid cursor rectangle, where the input
        // method can place its window.
        QVERIFY(editor.inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());
        {
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("ê"));
            QApplication::sendEvent(&editor, &composed);
        }
        QCOMPARE(text(editor), QStringLiteral("N10 Xê\n"));
        // The six characters "N10 Xê" lie before the caret; the surrounding text is the caret's
        // line without its line end.
        QCOMPARE(editor.inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);
        QCOMPARE(editor.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("N10 Xê"));
        {
            QInputMethodEvent replacing;
            // A replacement start of -1 with length 1 replaces the character before the caret,
            // "ê", by "é".
            replacing.setCommitString(QStringLiteral("é"), -1, 1);
            QApplication::sendEvent(&editor, &replacing);
        }
        QCOMPARE(text(editor), QStringLiteral("N10 Xé\n"));
        editor.setReadOnly(true); // read-only takes no input method text
        QVERIFY(!editor.testAttribute(Qt::WA_InputMethodEnabled));
        QInputMethodEvent refused;
        refused.setCommitString(QStringLiteral("x"));
        QApplication::sendEvent(&editor, &refused);
        QCOMPARE(text(editor), QStringLiteral("N10 Xé\n"));
    }

    // Characters code page 1252 lacks are refused where they come in, with a status text.
    void foreignCharactersAreRefused()
    {
        TextFileEditor editor;
        openEditable(editor, "N10\r\n");
        QSignalSpy status(&editor, &TextFileEditor::statusText);
        // Text comes in three ways and each is refused: a key, a paste and an input method commit,
        // each emitting one statusText.
        QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_unknown, QStringLiteral("Ω"), Qt::NoModifier);
        QApplication::clipboard()->setText(QStringLiteral("X1 ✓"));
        editor.pasteClipboard();
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("ő"));
        QApplication::sendEvent(&editor, &composed);
        QCOMPARE(text(editor), QStringLiteral("N10\n"));
        QCOMPARE(status.size(), 3);
        // The second signal, from the paste, names the code page.
        QVERIFY(status.at(1).at(0).toString().contains(QStringLiteral("Codepage 1252")));
        QVERIFY(m_errors.isEmpty()); // no message box for a typing slip
        // "€" exists in code page 1252, so the same key path that refused "Ω" accepts it.
        QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_unknown, QStringLiteral("€"), Qt::NoModifier);
        QCOMPARE(text(editor), QStringLiteral("N10€\n"));
    }

    // What a screen reader asks: the text by offsets, the caret, the selection, the line.
    void screenReaderInterface()
    {
        TextFileEditor editor;
        openEditable(editor, "%\r\nN10 G01 X5\r\nM30\r\n");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&editor);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().multiLine && accessible->state().editable);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 17); // "%\nN10 G01 X5\nM30\n"
        // Offset 2 is just after "%\n", so seven characters from there give "N10 G01".
        QCOMPARE(text->text(2, 9), QStringLiteral("N10 G01"));
        editor.select({1, 4}, {1, 4});
        QCOMPARE(text->cursorPosition(), 6);
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("N10 G01 X5\n"));
        // The line runs to offset 13 with its '\n' included: 2 + 11.
        QCOMPARE(start, 2);
        QCOMPARE(end, 13);
        // Offset 7 lies inside "G01", which spans offsets 6 to 9.
        QCOMPARE(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end), QStringLiteral("G01"));
        QCOMPARE(text->textAfterOffset(6, QAccessible::LineBoundary, &start, &end), QStringLiteral("M30\n"));
        QCOMPARE(text->textBeforeOffset(6, QAccessible::LineBoundary, &start, &end), QStringLiteral("%\n"));
        text->setSelection(0, 13, 16);
        QCOMPARE(editor.document().selectedText(), QStringLiteral("M30"));
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, 13);
        QCOMPARE(end, 16);
        // Setting the cursor to offset 1 puts the caret at {0, 1} and drops the selection.
        text->setCursorPosition(1);
        QCOMPARE(editor.document().caret(), (TextPosition{0, 1}));
        QCOMPARE(text->selectionCount(), 0);
        editor.setReadOnly(true);
        QVERIFY(accessible->state().readOnly && !accessible->state().editable);
    }

    void undoRedoKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void undoRedoKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TextFileEditor editor;
        openEditable(editor, "N10\r\n");
        // Spied only after opening, so the single signal below comes from the first typed key
        // making undo available; the other five keys send none.
        QSignalSpy undoAvailable(&editor, &TextFileEditor::undoAvailable);
        QTest::keyClicks(&editor, QStringLiteral("G01 X5"));
        QCOMPARE(undoAvailable.size(), 1);
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier); // the word "X5"
        QCOMPARE(text(editor), QStringLiteral("N10G01 \n"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier); // "G01 " with its blank
        QCOMPARE(text(editor), QStringLiteral("N10\n"));
        QVERIFY(!editor.canUndo());
        // Ctrl+Y and Ctrl+Shift+Z both redo, one word step each.
        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(text(editor), QStringLiteral("N10G01 \n"));
        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(text(editor), QStringLiteral("N10G01 X5\n"));
        QVERIFY(!editor.canRedo());
    }

    void movingTheCaretEndsAnUndoStep()
    {
        TextFileEditor editor;
        openEditable(editor, "N10\r\n");
        QTest::keyClicks(&editor, QStringLiteral("AB"));
        // Left then Right returns the caret to the end of the line but still closes the typing
        // step, so the Ctrl+Z below removes only "C".
        QTest::keyClick(&editor, Qt::Key_Left);
        QTest::keyClick(&editor, Qt::Key_Right);
        QTest::keyClicks(&editor, QStringLiteral("C"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(editor), QStringLiteral("N10AB\n"));
    }

    void wordMovement_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("afterDelete"); // the line after the same key with Backspace/Delete
        // "N10 G01 X-5.5 (RAND)"
        //  0123456789012345678901
        QTest::newRow("right from start") << 0 << int(Qt::Key_Right) << 4 << "G01 X-5.5 (RAND)";
        QTest::newRow("right inside a word") << 5 << int(Qt::Key_Right) << 8 << "N10 GX-5.5 (RAND)";
        // The sign is a stop of its own: Right from 8 ends at 9, and from 9 it ends at 10.
        QTest::newRow("right onto the sign") << 8 << int(Qt::Key_Right) << 9 << "N10 G01 -5.5 (RAND)";
        QTest::newRow("right over punctuation") << 9 << int(Qt::Key_Right) << 10 << "N10 G01 X5.5 (RAND)";
        QTest::newRow("right into the comment") << 14 << int(Qt::Key_Right) << 15 << "N10 G01 X-5.5 RAND)";
        QTest::newRow("left from end") << 20 << int(Qt::Key_Left) << 19 << "N10 G01 X-5.5 (RAND";
        // From the "X" at 8, Left passes the blank and stops at 4, the start of "G01".
        QTest::newRow("left over a blank") << 8 << int(Qt::Key_Left) << 4 << "N10 X-5.5 (RAND)";
        QTest::newRow("left inside a word") << 6 << int(Qt::Key_Left) << 4 << "N10 1 X-5.5 (RAND)";
        QTest::newRow("left at line start") << 0 << int(Qt::Key_Left) << 0 << "N10 G01 X-5.5 (RAND)";
    }

    void wordMovement()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, end);
        QFETCH(QString, afterDelete);
        TextFileEditor editor;
        openEditable(editor, "N10 G01 X-5.5 (RAND)\r\n");
        editor.select({0, start}, {0, start});
        // Ctrl with an arrow moves caret and anchor together, leaving no selection.
        QTest::keyClick(&editor, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(editor.document().caret(), (TextPosition{0, end}));
        QCOMPARE(editor.document().anchor(), (TextPosition{0, end}));
        editor.select({0, start}, {0, start});
        // With Shift the anchor stays at start and the caret reaches the same word boundary.
        QTest::keyClick(&editor, Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.document().anchor(), (TextPosition{0, start}));
        QCOMPARE(editor.document().caret(), (TextPosition{0, end}));
        editor.select({0, start}, {0, start});
        // Ctrl+Delete or Ctrl+Backspace removes the text between start and that boundary. From 5
        // to the right the boundary is 8, so "01 " goes and "N10 GX-5.5 (RAND)" remains.
        QTest::keyClick(&editor, key == Qt::Key_Right ? Qt::Key_Delete : Qt::Key_Backspace,
                        Qt::ControlModifier);
        QCOMPARE(editor.document().line(0), afterDelete);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("enabled"); // initials of the enabled items
        // Rückgängig, Wiederherstellen, Ausschneiden, Kopieren, Einfügen, Löschen, Alles markieren, Gehe zu
        // Zeile
        QTest::newRow("read-only") << true << false << false << "AG";
        // Copying needs only a selection, so a read-only editor still enables Kopieren.
        QTest::newRow("read-only, selection") << true << true << false << "KAG";
        // Once editable, Einfügen is enabled by the clipboard text "X1" set in the test.
        QTest::newRow("editable") << false << false << false << "EAG";
        // Ausschneiden and Löschen need both a selection and an editable editor.
        QTest::newRow("editable, selection") << false << true << false << "AKELAG";
        // Typing " M30" enables Rückgängig; Wiederherstellen stays disabled in every row, as
        // nothing was undone.
        QTest::newRow("editable, edited") << false << false << true << "REAG";
    }

    void contextMenu()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, selection);
        QFETCH(bool, edited);
        QFETCH(QString, enabled);
        TextFileEditor editor;
        openEditable(editor, "N10 G01\r\n");
        QApplication::clipboard()->setText(QStringLiteral("X1"));
        if (edited)
            QTest::keyClicks(&editor, QStringLiteral(" M30"));
        if (selection)
            editor.select({0, 4}, {0, 7});
        // Read-only is set last, after the typing and the selection, so the edited and selected
        // state already exists when the menu is built.
        editor.setReadOnly(readOnly);
        const QMap<QString, bool> menu = menuAvailability(editor);
        // Every item is present in every row and only the enabled states differ; the keys come
        // sorted by QMap.
        QCOMPARE(menu.keys(), (QStringList{"Alles markieren", "Ausschneiden", "Einfügen", "Gehe zu Zeile ...",
                                           "Kopieren", "Löschen", "Rückgängig", "Wiederherstellen"}));
        QString initials;
        // The names are walked in menu order, so the two items that start with A are told apart by
        // their place in the initials string.
        for (const QString &name : {"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren", "Einfügen",
                                    "Löschen", "Alles markieren", "Gehe zu Zeile ..."})
            if (menu.value(name))
                initials += name.front();
        QCOMPARE(initials, enabled);
    }

    void contextMenuActionsAct()
    {
        TextFileEditor editor;
        openEditable(editor, "N10 G01 X5\r\n");
        editor.select({0, 4}, {0, 8});
        // Builds a new menu for each trigger, so every action acts on the editor's state at that
        // moment; the menu is deleted after the action runs.
        const auto trigger = [&](const QString &name) {
            std::unique_ptr<QMenu> menu(editor.createContextMenu());
            for (QAction *action : menu->actions())
                if (action->text() == name)
                    action->trigger();
        };
        // The selection from {0, 4} to {0, 8} is "G01 ", so deleting it leaves "N10 X5".
        trigger(QStringLiteral("Löschen"));
        QCOMPARE(text(editor), QStringLiteral("N10 X5\n"));
        trigger(QStringLiteral("Rückgängig"));
        QCOMPARE(text(editor), QStringLiteral("N10 G01 X5\n"));
        trigger(QStringLiteral("Alles markieren"));
        // Alles markieren selects the final line end as well.
        QCOMPARE(editor.document().selectedText(), QStringLiteral("N10 G01 X5\n"));
    }

    void doubleAndTripleClick()
    {
        TextFileEditor editor;
        editor.resize(400, 200);
        openEditable(editor, "N10 G01 X5\r\nN20\r\n");
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Two pixels right of the caret before "0", inside "G01".
        const QPoint onG01 = editor.caretRectAt({0, 5}).center().toPoint() + QPoint(2, 0);
        QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, onG01);
        QCOMPARE(editor.document().selectedText(), QStringLiteral("G01"));
        // A further press and release at the same point, right after the double click, selects the
        // whole line with its line end.
        QTest::mousePress(editor.viewport(), Qt::LeftButton, {}, onG01);
        QTest::mouseRelease(editor.viewport(), Qt::LeftButton, {}, onG01);
        QCOMPARE(editor.document().selectedText(), QStringLiteral("N10 G01 X5\n"));
    }

    // The caret's x, the column the mouse hits there and the glyph the painter draws agree
    // for fixed and proportional fonts, fractional sizes, tabs and wide characters.
    void geometryAgreesWithPainting_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<QString>("line");
        const QString lines[] = {QStringLiteral("N10 G01 X-5.5|"), QStringLiteral("WWWWWWWWWWMMMMMMMMMM|"),
                                 QStringLiteral("\t|ab\t|"), QStringLiteral("ÄÖÜß€@[]{}~|"),
                                 QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii|")};
        // Four font and size pairs times five lines give twenty rows; the fractional sizes put
        // caret positions between pixels.
        for (const auto &[family, size] :
             {std::pair{"DejaVu Sans Mono", 10.0}, std::pair{"DejaVu Sans Mono", 13.7},
              std::pair{"DejaVu Sans", 11.3}, std::pair{"DejaVu Serif", 9.4}})
            for (const QString &line : lines)
                QTest::addRow("%s %.1f: %s", family, size, qPrintable(line)) << family << size << line;
    }

    void geometryAgreesWithPainting()
    {
        QFETCH(QString, family);
        QFETCH(double, pointSize);
        QFETCH(QString, line);
        TextFileEditor editor;
        QFont font(family);
        font.setPointSizeF(pointSize);
        editor.setFont(font);
        editor.resize(900, 120);
        // Colour, rules and highlighting are set so that, as the bar check below assumes, the dark
        // pixels near the line come from glyphs.
        editor.setColor(Qt::white);
        editor.setShowRules(false);
        editor.setHighlighting(false);
        // The file is written in code page 1252, and reading it back must give the same line, "€"
        // and "ß" included.
        QStringEncoder cp1252("windows-1252");
        QVERIFY(editor.loadFile(put("geo.nc", cp1252.encode(line))));
        QCOMPARE(editor.document().line(0), line);
        // Grabbed once, before the position queries that follow.
        const QImage image = editor.viewport()->grab().toImage();
        const int row = static_cast<int>(editor.caretRectAt({0, 0}).center().y());
        for (int i = 0; i < line.size(); ++i) {
            const qreal x0 = editor.caretRectAt({0, i}).x();
            const qreal x1 = editor.caretRectAt({0, i + 1}).x();
            // Each character, tabs included, must advance the caret by more than zero.
            QVERIFY2(x1 > x0, qPrintable(QStringLiteral("column %1").arg(i)));
            // The mouse a little inside either half of a character hits its near edge.
            QCOMPARE(editor.positionAt(QPoint(qRound(x0 + (x1 - x0) * 0.25), row)), (TextPosition{0, i}));
            QCOMPARE(editor.positionAt(QPoint(qRound(x0 + (x1 - x0) * 0.75), row)), (TextPosition{0, i + 1}));
            if (line.at(i) != QLatin1Char('|'))
                continue;
            // The painted bar is centred between the caret positions around it.
            qreal weight = 0;
            qreal sum = 0;
            // Only pixels wholly between the two caret positions count, over rows row - 3 to row +
            // 3. Each is weighted by its darkness, 255 minus its grey, with its centre at x + 0.5.
            for (int x = qCeil(x0); x < qFloor(x1); ++x)
                for (int y = row - 3; y <= row + 3; ++y) {
                    const qreal dark = 255 - qGray(image.pixel(x, y));
                    weight += dark;
                    sum += dark * (x + 0.5);
                }
            QVERIFY2(weight > 0, qPrintable(QStringLiteral("no bar painted at column %1").arg(i)));
            const qreal centre = sum / weight;
            // One pixel of tolerance: with caret edges at 100.2 and 106.8, the bar's weighted
            // centre must lie within 1 of 103.5.
            QVERIFY2(qAbs(centre - (x0 + x1) / 2) <= 1.0,
                     qPrintable(QStringLiteral("bar at column %1 painted at %2, caret between %3 and %4")
                                    .arg(i)
                                    .arg(centre)
                                    .arg(x0)
                                    .arg(x1)));
        }
    }

    // The modified flag follows the text against its file, and each change is signalled once.
    void modifiedFlagIsSignalled()
    {
        TextFileEditor editor;
        // Spied before loading, and loading sends no change here because the flag starts false.
        QSignalSpy changes(&editor, &TextFileEditor::modificationChanged);
        const QString path = put(QStringLiteral("M.nc"), "N10\r\n");
        QVERIFY(editor.loadFile(path));
        editor.setReadOnly(false);
        QVERIFY(!editor.isModified());
        QTest::keyClicks(&editor, QStringLiteral("G1"));
        QVERIFY(editor.isModified());
        QVERIFY(editor.saveFile(path));
        QVERIFY(!editor.isModified());
        QTest::keyClick(&editor, Qt::Key_Delete);
        QVERIFY(editor.loadFile(path)); // reloading drops the edit
        QTest::keyClick(&editor, Qt::Key_Tab);
        editor.setIsOpen(false);
        QVERIFY(!editor.isModified());
        // Six changes in all: typing (true), saving (false), Delete (true), reloading (false), Tab
        // (true) and closing (false).
        QCOMPARE(changes.size(), 6);
        const QList<bool> expected{true, false, true, false, true, false};
        for (int i = 0; i < changes.size(); ++i)
            QCOMPARE(changes.at(i).at(0).toBool(), expected.at(i));

        // Read-only: keys change nothing, so nothing is signalled.
        QVERIFY(editor.loadFile(path));
        editor.setReadOnly(true);
        changes.clear();
        QTest::keyClick(&editor, Qt::Key_Tab);
        QTest::keyClicks(&editor, QStringLiteral("X"));
        QVERIFY(!editor.isModified() && changes.isEmpty());
        // The saved file holds "G1N10": the first typing went in at the start of the line, where
        // loading places the caret.
        QCOMPARE(text(editor), QStringLiteral("G1N10\n"));
    }
};

QTEST_MAIN(TestTextFileEditor)
#include "tst_TextFileEditor.moc"
