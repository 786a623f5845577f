/*
 * Drives runReplace over a two-line document through a DocumentEditor adapter, with a lambda that
 * plays scripted answers and counts how often it is asked. Each data row is then checked against
 * the resulting lines, the notFound flag and the question count. Document, Lines and Options build
 * the input and read the output. The two Q_DECLARE_METATYPE lines let SearchOptions and
 * TextPosition serve as data columns.
 */
#include "editing/ReplaceRun.h"
#include "editing/TextDocument.h"

#include <QtTest>

#include <deque>

Q_DECLARE_METATYPE(SearchOptions)
Q_DECLARE_METATYPE(TextPosition)

namespace {

// Converts the QStringList to the std::vector the document takes, and returns the document by
// value.
TextDocument Document(const QStringList &lines)
{
    TextDocument document;
    document.setLines(std::vector<QString>(lines.begin(), lines.end()));
    return document;
}

// Reads every line back, so a QCOMPARE against a QStringList shows which line differs.
QStringList Lines(const TextDocument &document)
{
    QStringList lines;
    for (int i = 0; i < document.lineCount(); ++i)
        lines << document.line(i);
    return lines;
}

// Takes pointers to bool members and sets each one to true on a default SearchOptions, so
// Options({&SearchOptions::wholeText}) turns on only that flag; an empty list gives the defaults.
SearchOptions Options(std::initializer_list<bool SearchOptions::*> on)
{
    SearchOptions options;
    for (auto flag : on)
        options.*flag = true;
    return options;
}

// The document with the editor's operations, as the replace run uses them.
struct DocumentEditor
{
    TextDocument &document;
    // Forwards to the free replaceInDocument and passes its int result back unchanged to
    // runReplace.
    int replaceText(const QString &search, const QString &replacement, const SearchOptions &options)
    {
        return ::replaceInDocument(document, search, replacement, options);
    }
    bool hasSelection() const { return document.hasSelection(); }
    void collapseSelection(bool toEnd) { document.collapseSelection(toEnd); }
};

} // namespace

class TestReplaceRun : public QObject
{
    Q_OBJECT
private slots:
    void replaceRun_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("notFound");
        QTest::addColumn<int>("asked");
        const SearchOptions wholeText = Options({&SearchOptions::wholeText});
        QTest::newRow("all no ends with the message")
            << QStringList{"No", "No"} << wholeText << QStringList{"A B", "A"} << true << 2;
        QTest::newRow("yes on the last ends without")
            << QStringList{"No", "Yes"} << wholeText << QStringList{"A B", "AA"} << false << 2;
        QTest::newRow("cancel at the first changes nothing")
            << QStringList{"Cancel"} << wholeText << QStringList{"A B", "A"} << false << 1;
        // Each Yes inserts "AA", which itself matches "a", yet only two questions are asked, so
        // the run goes on after the inserted text instead of finding it again.
        QTest::newRow("A by AA is not found again")
            << QStringList{"Yes", "Yes"} << wholeText << QStringList{"AA B", "AA"} << false << 2;
        QTest::newRow("backward") << QStringList{"Yes", "Yes"}
                                  << Options({&SearchOptions::wholeText, &SearchOptions::backward})
                                  << QStringList{"AA B", "AA"} << false << 2;
        QTest::newRow("backward, no at the first")
            << QStringList{"No", "Yes"} << Options({&SearchOptions::wholeText, &SearchOptions::backward})
            << QStringList{"AA B", "A"} << false << 2;
        // Replace all asks nothing, so the empty answer list is never read.
        QTest::newRow("replace all") << QStringList{}
                                     << Options({&SearchOptions::wholeText, &SearchOptions::replaceAll})
                                     << QStringList{"AA B", "AA"} << false << 0;
        QTest::newRow("from the caret")
            << QStringList{"Yes", "Yes"} << SearchOptions() << QStringList{"A B", "AA"} << false << 1;
    }
    void replaceRun()
    {
        QFETCH(QStringList, answers);
        QFETCH(SearchOptions, options);
        QFETCH(QStringList, after);
        QFETCH(bool, notFound);
        QFETCH(int, asked);
        TextDocument document = Document({"A B", "A"});
        document.setCaret({0, 2});
        if (options.backward)
            document.setCaret({1, 0});
        DocumentEditor editor{document};
        std::deque<QString> script(answers.begin(), answers.end());
        int questions = 0;
        // The search text is lower case while the document holds "A", so every match here is
        // case-insensitive. Once the script runs out the lambda answers Cancel, which ends the
        // run, so a row that lists too few answers still stops.
        const ReplaceRunResult result = runReplace(editor, "a", "AA", options, [&] {
            ++questions;
            const QString answer = script.empty() ? "Cancel" : script.front();
            if (!script.empty())
                script.pop_front();
            return answer == "Yes"  ? ReplaceAnswer::Yes
                   : answer == "No" ? ReplaceAnswer::No
                                    : ReplaceAnswer::Cancel;
        });
        QCOMPARE(Lines(document), after);
        QCOMPARE(result.notFound, notFound);
        QCOMPARE(questions, asked);
        // None of these rows is refused.
        QVERIFY(!result.refused);
    }

    // An occurrence selected before the run (by "Suchen ..") is asked for like every other;
    // with the whole text the ones before it are offered too.
    void selectionInPlace_data()
    {
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<TextPosition>("from"); // the occurrence selected: from, length 1
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("asked");
        const QStringList text{"A1 A2", "A3"};
        QTest::newRow("selected one is asked, No")
            << SearchOptions() << TextPosition{0, 3} << QStringList{"No", "No"} << QStringList{"A1 A2", "A3"}
            << 2;
        QTest::newRow("selected one is asked, Yes")
            << SearchOptions() << TextPosition{0, 3} << QStringList{"Yes", "No"} << QStringList{"A1 B2", "A3"}
            << 2;
        QTest::newRow("cancel at the selected one changes nothing")
            << SearchOptions() << TextPosition{0, 3} << QStringList{"Cancel"} << QStringList{"A1 A2", "A3"}
            << 1;
        // The whole text starts before the selection: A1 gets Yes, the selected A2 gets No and A3
        // gets Yes.
        QTest::newRow("whole text offers those before it")
            << Options({&SearchOptions::wholeText}) << TextPosition{0, 3} << QStringList{"Yes", "No", "Yes"}
            << QStringList{"B1 A2", "B3"} << 3;
        // Backward asks about the selected A2 first, then A1; A3, after the selection, is never
        // reached.
        QTest::newRow("backward, selected one is asked")
            << Options({&SearchOptions::backward}) << TextPosition{0, 3} << QStringList{"Yes", "Yes"}
            << QStringList{"B1 B2", "A3"} << 2;
    }
    void selectionInPlace()
    {
        QFETCH(SearchOptions, options);
        QFETCH(TextPosition, from);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, after);
        QFETCH(int, asked);
        // Selecting one character at from marks the "A" of "A2" in every row, as a search would
        // have left it.
        TextDocument document = Document({"A1 A2", "A3"});
        document.select(from, {from.line, from.column + 1});
        DocumentEditor editor{document};
        std::deque<QString> script(answers.begin(), answers.end());
        int questions = 0;
        QStringList askedAbout; // the text selected at each question
        // Each question records the selection, so the check below proves that the run selects the
        // occurrence it asks about.
        runReplace(editor, "a", "B", options, [&] {
            ++questions;
            askedAbout << document.selectedText();
            const QString answer = script.empty() ? "Cancel" : script.front();
            if (!script.empty())
                script.pop_front();
            return answer == "Yes"  ? ReplaceAnswer::Yes
                   : answer == "No" ? ReplaceAnswer::No
                                    : ReplaceAnswer::Cancel;
        });
        QCOMPARE(Lines(document), after);
        QCOMPARE(questions, asked);
        for (const QString &selected : askedAbout)
            QCOMPARE(selected.toUpper(), QStringLiteral("A"));
    }

    void replaceAllWithNothingFound()
    {
        TextDocument document = Document({"X1"});
        SearchOptions all = Options({&SearchOptions::replaceAll, &SearchOptions::wholeText});
        DocumentEditor editor{document};
        // With nothing matching "Q", replace all reports notFound; the answer lambda is supplied,
        // but replace all asks no questions.
        QVERIFY(runReplace(editor, "Q", "Z", all, [] { return ReplaceAnswer::Yes; }).notFound);
    }
};

QTEST_GUILESS_MAIN(TestReplaceRun)
#include "tst_ReplaceRun.moc"
