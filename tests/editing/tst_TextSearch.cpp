/*
 * Tests text search, replace and editing on a TextDocument. Each test builds a document from a
 * string with Document(), places the caret or a selection, and calls searchDocument or
 * replaceInDocument with SearchOptions. It then checks the return value, the selection, and the
 * text read back with Text(). SearchOptions are built in aggregate order: backward, matchCase,
 * wholeText, wholeWords, and a fifth flag that only the replace-every-match cases set to true.
 */
#include "editing/TextDocument.h"
#include "editing/TextSearch.h"

#include <QTest>

namespace {

// Splits on '\n' only, keeping empty parts. A trailing newline therefore gives an empty last line,
// and an empty string gives one empty line.
TextDocument Document(const QString &text)
{
    std::vector<QString> lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines.push_back(line);
    TextDocument document;
    document.setLines(std::move(lines));
    return document;
}

// Reads from the default position up to endPosition, so the lines are joined with newlines again
// and the result mirrors the string given to Document().
QString Text(const TextDocument &document)
{
    return document.textInRange({}, document.endPosition());
}

} // namespace

class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("caret");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeText");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<TextPosition>("selectedFrom"); // line -1: not found

        const TextPosition none{-1, 0};
        // Matching ignores case unless matchCase is set: "x" hits "X5" at column 4, right after
        // "N10 ".
        QTest::newRow("small x finds capital X")
            << "N10 X5" << TextPosition{} << "x" << false << false << false << false << TextPosition{0, 4};
        QTest::newRow("match case does not")
            << "N10 X5" << TextPosition{} << "x" << false << true << false << false << none;
        QTest::newRow("from the caret on") << "X1\nX2" << TextPosition{0, 1} << "X" << false << false << false
                                           << false << TextPosition{1, 0};
        // With wholeText the caret at {1, 2} is ignored and the search begins at the top.
        QTest::newRow("whole text starts at the beginning")
            << "X1\nX2" << TextPosition{1, 2} << "X" << false << false << true << false << TextPosition{0, 0};
        // Searching backward from {0, 4} finds the X at column 3, which ends exactly at the caret.
        QTest::newRow("backward from the caret") << "X1 X2\nX3" << TextPosition{0, 4} << "X" << true << false
                                                 << false << false << TextPosition{0, 3};
        QTest::newRow("backward whole text starts at the end")
            << "X1\nX2 X3" << TextPosition{} << "X" << true << false << true << false << TextPosition{1, 3};
        // The "G0" at column 0 is only part of "G01X5", so the whole-word search skips it and
        // lands on column 6.
        QTest::newRow("whole words skip parts of words") << "G01X5 G0 X5" << TextPosition{} << "G0" << false
                                                         << false << false << true << TextPosition{0, 6};
        // Parentheses count as word boundaries, so "G0" inside "(G0)" is found at column 1.
        QTest::newRow("punctuation delimits words")
            << "(G0)" << TextPosition{} << "G0" << false << false << false << true << TextPosition{0, 1};
        // A pattern containing a newline never matches across two lines.
        QTest::newRow("a match lies within one line")
            << "AB\nCD" << TextPosition{} << "B\nC" << false << false << false << false << none;
    }

    // The selected text is compared in upper case because case-insensitive rows select the
    // document's own spelling, e.g. "X" for a search for "x".
    void search()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, caret);
        QFETCH(QString, wanted);
        QFETCH(bool, backward);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeText);
        QFETCH(bool, wholeWords);
        QFETCH(TextPosition, selectedFrom);
        TextDocument document = Document(text);
        document.setCaret(caret);
        const bool found =
            searchDocument(document, wanted, {backward, matchCase, wholeText, wholeWords, false});
        QCOMPARE(found, selectedFrom.line >= 0);
        if (found) {
            QCOMPARE(document.selectionStart(), selectedFrom);
            QCOMPARE(document.selectedText().toUpper(), wanted.toUpper());
        }
    }

    // A found match stays selected, and the next forward search starts behind it. The X's at {0,
    // 3} and {1, 0} come in turn, and a fourth search fails instead of wrapping to the top.
    void searchAgainGoesOnBehindTheMatch()
    {
        TextDocument document = Document(QStringLiteral("X1 X2\nX3"));
        const SearchOptions forward;
        QVERIFY(searchDocument(document, "X", forward));
        QVERIFY(searchDocument(document, "X", forward));
        QCOMPARE(document.selectionStart(), (TextPosition{0, 3}));
        QVERIFY(searchDocument(document, "X", forward));
        QCOMPARE(document.selectionStart(), (TextPosition{1, 0}));
        QVERIFY(!searchDocument(document, "X", forward));
    }

    // An empty pattern counts as found, but it drops the existing selection rather than selecting
    // anything.
    void emptyTextIsFoundAndSelectsNothing()
    {
        TextDocument document = Document(QStringLiteral("X1"));
        document.select({0, 0}, {0, 1});
        QVERIFY(searchDocument(document, QString(), {}));
        QVERIFY(!document.hasSelection());
    }

    void replaceOneByOne()
    {
        // A -> AA, answering "yes" each time: the inserted text is not found again.
        TextDocument document = Document(QStringLiteral("A B A\nA"));
        SearchOptions options;
        // With nothing selected, the call only finds and selects the first A, so it replaces
        // nothing and returns 0.
        QCOMPARE(replaceInDocument(document, "A", "AA", options), 0); // found and selected only
        QCOMPARE(replaceInDocument(document, "A", "AA", options), 1);
        // After "A B A" became "AA B A", the next A is selected at column 5, so the inserted "AA"
        // is passed over.
        QCOMPARE(document.selectionStart(), (TextPosition{0, 5}));
        QCOMPARE(replaceInDocument(document, "A", "AA", options), 1);
        QCOMPARE(replaceInDocument(document, "A", "AA", options), 1);
        // The last call still returns 1 for its replacement, but with no further A it leaves no
        // selection.
        QVERIFY(!document.hasSelection());
        QCOMPARE(Text(document), QStringLiteral("AA B AA\nAA"));
    }

    void replaceSkippingKeepsTheOccurrence()
    {
        // Collapsing the selection is the test's "no": each following call then has no selected
        // match to replace, so it only selects the next one. Once none is left it returns -1, and
        // the text is untouched.
        TextDocument document = Document(QStringLiteral("A A"));
        QCOMPARE(replaceInDocument(document, "A", "B", {}), 0);
        document.collapseSelection(true); // "no"
        QCOMPARE(replaceInDocument(document, "A", "B", {}), 0);
        document.collapseSelection(true);
        QCOMPARE(replaceInDocument(document, "A", "B", {}), -1);
        QCOMPARE(Text(document), QStringLiteral("A A"));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("caret");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("wholeText");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("after");
        // wholeText ignores the caret, and matching is case-insensitive, so "x2" is replaced too,
        // giving 3.
        QTest::newRow("whole text") << "X1 x2\nX3" << TextPosition{1, 1} << false << true << 3 << "Y1 Y2\nY3";
        QTest::newRow("forward from the caret")
            << "X1 X2\nX3" << TextPosition{0, 2} << false << false << 2 << "X1 Y2\nY3";
        QTest::newRow("backward from the caret")
            << "X1 X2\nX3" << TextPosition{0, 4} << true << false << 2 << "Y1 Y2\nX3";
        QTest::newRow("nothing to replace") << "N10" << TextPosition{} << false << true << -1 << "N10";
    }

    // A count of -1 means nothing matched. A single undo restores the original text, so replacing
    // every match forms one undo step.
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, caret);
        QFETCH(bool, backward);
        QFETCH(bool, wholeText);
        QFETCH(int, count);
        QFETCH(QString, after);
        TextDocument document = Document(text);
        document.setCaret(caret);
        QCOMPARE(replaceInDocument(document, "X", "Y", {backward, false, wholeText, false, true}), count);
        QCOMPARE(Text(document), after);
        QVERIFY(!document.hasSelection());
        if (count > 0) {
            document.undo();
            QCOMPARE(Text(document), text);
        }
    }

    void refusedReplacementChangesNothing()
    {
        // A line one character short of MaxLineLength: turning every "A" into "BB" would push it
        // past the limit.
        TextDocument document = Document(QString(TextDocument::MaxLineLength - 1, QLatin1Char('A')));
        // The call returns ReplaceRefused, sets an error text, and leaves the line at its old
        // length.
        QCOMPARE(replaceInDocument(document, "A", "BB", {false, false, true, false, true}), ReplaceRefused);
        QVERIFY(!document.errorText().isEmpty());
        QCOMPARE(document.line(0).size(), TextDocument::MaxLineLength - 1);
    }

    void textSize()
    {
        QCOMPARE(Document(QString()).textSize(), 0);
        QCOMPARE(Document(QStringLiteral("N10\nM30")).textSize(), 10);
    }

    void editsUndoAndRedo()
    {
        TextDocument document = Document(QStringLiteral("N10\nN20"));
        document.setCaret({0, 3});
        QVERIFY(document.insertText(QStringLiteral(" X1\nN15")));
        QCOMPARE(Text(document), QStringLiteral("N10 X1\nN15\nN20"));
        QCOMPARE(document.caret(), (TextPosition{1, 3}));
        document.select({0, 1}, {2, 1});
        QVERIFY(document.insertText(QString()));
        QCOMPARE(Text(document), QStringLiteral("N20"));
        document.undo();
        // Two undos revert the deletion and the insertion. The single redo then reapplies only the
        // insertion.
        document.undo();
        QCOMPARE(Text(document), QStringLiteral("N10\nN20"));
        document.redo();
        QCOMPARE(Text(document), QStringLiteral("N10 X1\nN15\nN20"));
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_TextSearch.moc"
