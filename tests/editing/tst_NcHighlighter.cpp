/*
 * Checks NcHighlighter::spans, which splits one editor line into spans of start, length and kind,
 * against a table of lines. Each row gives a line and the exact span list expected, and spans()
 * compares the whole vector at once, so a missing, extra or shifted span fails the row.
 */
#include "editing/NcHighlighter.h"

#include <QTest>

// Registers the span vector as a metatype so that addColumn and QFETCH can carry it as a data
// column.
Q_DECLARE_METATYPE(std::vector<NcTokenSpan>)

// The pieces of NC lines the editor colours, as a table of lines and their spans.
class TestNcHighlighter : public QObject
{
    Q_OBJECT

private slots:
    // Start and length count QString characters. A block number covers N and its digits (N10 is
    // 0+3). Any other word is an address letter plus a value span, and the value may hold a sign
    // and a point (X-5.5 gives 8+1 and 9+4). M30, M02, M2 and M17 become one ProgramEnd span,
    // while M3 and M300 stay address plus value.
    void spans_data()
    {
        using K = NcTokenKind;
        using Spans = std::vector<NcTokenSpan>;
        QTest::addColumn<QString>("line");
        QTest::addColumn<Spans>("expected");
        QTest::newRow("empty") << "" << Spans{};
        QTest::newRow("percent line") << "%" << Spans{{0, 1, K::PercentLine}};
        // Only the first non-blank character marks a percent line, one character long; the text
        // after it gets no span, and a later % ("N1 %") gets none either.
        QTest::newRow("percent with text") << "  %PM" << Spans{{2, 3, K::PercentLine}};
        QTest::newRow("program number")
            << "O1000 (TEIL)" << Spans{{0, 5, K::ProgramNumber}, {6, 6, K::Comment}};
        QTest::newRow("block with words")
            << "N10 G01 X-5.5 F200"
            << Spans{{0, 3, K::BlockNumber}, {4, 1, K::Address},  {5, 2, K::Value}, {8, 1, K::Address},
                     {9, 4, K::Value},       {14, 1, K::Address}, {15, 3, K::Value}};
        QTest::newRow("words without blanks")
            << "G0X1Y2" << Spans{{0, 1, K::Address}, {1, 1, K::Value},   {2, 1, K::Address},
                                 {3, 1, K::Value},   {4, 1, K::Address}, {5, 1, K::Value}};
        QTest::newRow("lower case") << "n5 m3"
                                    << Spans{{0, 2, K::BlockNumber}, {3, 1, K::Address}, {4, 1, K::Value}};
        QTest::newRow("program ends") << "N20 M30" << Spans{{0, 3, K::BlockNumber}, {4, 3, K::ProgramEnd}};
        QTest::newRow("M02 and M2") << "M02 M2" << Spans{{0, 3, K::ProgramEnd}, {4, 2, K::ProgramEnd}};
        QTest::newRow("M17") << "M17" << Spans{{0, 3, K::ProgramEnd}};
        QTest::newRow("M3 and M300 are no ends")
            << "M3 M300" << Spans{{0, 1, K::Address}, {1, 1, K::Value}, {3, 1, K::Address}, {4, 3, K::Value}};
        QTest::newRow("comment in the middle") << "G1 (X5) Y2"
                                               << Spans{{0, 1, K::Address},
                                                        {1, 1, K::Value},
                                                        {3, 4, K::Comment},
                                                        {8, 1, K::Address},
                                                        {9, 1, K::Value}};
        // A parenthesis that is never closed runs the comment to the end of the line: all 10
        // characters here.
        QTest::newRow("comment not closed") << "(OFFEN N10" << Spans{{0, 10, K::Comment}};
        // A semicolon starts a comment that swallows everything after it, words and parentheses
        // included: from index 4, 17 - 4 = 13 characters.
        QTest::newRow("semicolon comment")
            << "G90 ; N10 M30 (x)" << Spans{{0, 1, K::Address}, {1, 2, K::Value}, {4, 13, K::Comment}};
        QTest::newRow("percent later is no percent line") << "N1 %" << Spans{{0, 2, K::BlockNumber}};
        // These three rows give no span at all: letters that follow a letter, a letter with no
        // value, and a non-ASCII letter.
        QTest::newRow("letter words are no addresses") << "GOTO5" << Spans{};
        QTest::newRow("letter without value") << "X Y" << Spans{};
        QTest::newRow("umlaut is no address") << "Ä5" << Spans{};
        // Each tab counts as one character, so N1 starts at index 1 and G at 4.
        QTest::newRow("tabs") << "\tN1\tG0"
                              << Spans{{1, 2, K::BlockNumber}, {4, 1, K::Address}, {5, 1, K::Value}};
    }

    void spans()
    {
        QFETCH(QString, line);
        QFETCH(std::vector<NcTokenSpan>, expected);
        const std::vector<NcTokenSpan> actual = NcHighlighter::spans(line);
        QStringList shown;
        // Each actual span is printed as start+length:kind, with the kind as an integer, so a
        // failing row shows the full list that was produced.
        for (const NcTokenSpan &span : actual)
            shown << QStringLiteral("%1+%2:%3").arg(span.start).arg(span.length).arg(int(span.kind));
        QVERIFY2(actual == expected, qPrintable(shown.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestNcHighlighter)
#include "tst_NcHighlighter.moc"
