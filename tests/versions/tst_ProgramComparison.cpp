#include "versions/ComparisonRows.h"
#include "versions/ProgramComparison.h"

#include <QtTest>

namespace {

// The blocks as "C1,2:1,3 A4,0:5,1": kind, left start and count, right start and count.
QString Described(const ProgramComparison &comparison)
{
    QStringList parts;
    for (const ComparisonBlock &block : comparison.blocks()) {
        const char kind = block.kind == ComparisonBlock::Kind::Changed ? 'C'
                          : block.kind == ComparisonBlock::Kind::Added ? 'A'
                                                                       : 'R';
        parts << QStringLiteral("%1%2,%3:%4,%5")
                     .arg(QLatin1Char(kind))
                     .arg(block.leftStart)
                     .arg(block.leftCount)
                     .arg(block.rightStart)
                     .arg(block.rightCount);
    }
    return parts.join(QLatin1Char(' '));
}

// The rows side by side as "0/0 -/1A 1/2": left and right line ("-": a gap) and the mark
// (A added, R removed, C changed, none unchanged).
QString Described(const ComparisonRows &rows)
{
    QStringList parts;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const ComparisonRow row = rows.row(r);
        const auto side = [](int line) { return line < 0 ? QStringLiteral("-") : QString::number(line); };
        const char *mark = row.mark == LineMark::Added     ? "A"
                           : row.mark == LineMark::Removed ? "R"
                           : row.mark == LineMark::Changed ? "C"
                                                           : "";
        parts << side(row.left) + QLatin1Char('/') + side(row.right) + QLatin1String(mark);
    }
    return parts.join(QLatin1Char(' '));
}

// A program of `lines` numbered blocks.
QByteArray NumberedProgram(int lines, int changeEvery = 0)
{
    QByteArray program = "%\r\n";
    for (int i = 0; i < lines; ++i) {
        program += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i % 97) + " Y" +
                   QByteArray::number(i % 13);
        if (changeEvery > 0 && i % changeEvery == changeEvery - 1)
            program += " F500";
        program += "\r\n";
    }
    return program + "M30\r\n";
}

} // namespace

class TestProgramComparison : public QObject
{
    Q_OBJECT
private slots:
    void programs_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<QString>("ignore"); // N: block numbers, B: blanks, C: comments, H: header
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("summary");

        QTest::newRow("equal") << QByteArray("%\r\nN10 G0\r\nM30\r\n") << QByteArray("%\r\nN10 G0\r\nM30\r\n")
                               << ""
                               << ""
                               << "keine Änderungen";
        QTest::newRow("both empty") << QByteArray() << QByteArray() << ""
                                    << ""
                                    << "keine Änderungen";
        QTest::newRow("left empty") << QByteArray() << QByteArray("A\r\nB\r\n") << ""
                                    << "A0,0:0,2"
                                    << "2 neu";
        QTest::newRow("right empty") << QByteArray("A\nB\n") << QByteArray() << ""
                                     << "R0,2:0,0"
                                     << "2 entfernt";
        QTest::newRow("Cr Lf against Lf") << QByteArray("A\r\nB\r\nC\r\n") << QByteArray("A\nB\nC") << ""
                                          << ""
                                          << "keine Änderungen";
        QTest::newRow("Cr against Cr Lf") << QByteArray("A\rB\r") << QByteArray("A\r\nB\r\n") << ""
                                          << ""
                                          << "keine Änderungen";
        QTest::newRow("one block changed") << QByteArray("A\nB\nC\n") << QByteArray("A\nX\nC\n") << ""
                                           << "C1,1:1,1"
                                           << "1 Satz geändert";
        QTest::newRow("changed, added, removed")
            << QByteArray("A\nB\nC\nD\nF\nG\n") << QByteArray("A\nX\nY\nD\nF\nG\nH\n") << ""
            << "C1,2:1,2 A6,0:6,1"
            << "2 Sätze geändert, 1 neu";
        QTest::newRow("longer change") << QByteArray("A\nB\nC\nD\n") << QByteArray("A\nX\nD\n") << ""
                                       << "C1,2:1,1"
                                       << "1 Satz geändert, 1 entfernt";
        QTest::newRow("moved block") << QByteArray("A\nB\nC\nD\nE\n") << QByteArray("A\nD\nE\nB\nC\n") << ""
                                     << ""
                                     << "2 neu, 2 entfernt";
        QTest::newRow("repeated blocks")
            << QByteArray("G0\nG1\nG0\nG1\nG0\n") << QByteArray("G0\nG1\nG0\nG0\n") << ""
            << "R3,1:3,0"
            << "1 entfernt";
        const QByteArray numbered("N10 G0 X0\r\nN20 G1 X5\r\nN30 M30\r\n");
        const QByteArray renumbered("N0010 G0 X0\r\nN0020 G1 X5\r\nN0030 M30\r\n");
        QTest::newRow("renumbered") << numbered << renumbered << ""
                                    << "C0,3:0,3"
                                    << "3 Sätze geändert";
        QTest::newRow("renumbered, N-words ignored") << numbered << renumbered << "N"
                                                     << ""
                                                     << "keine Änderungen";
        QTest::newRow("block inserted and renumbered, N-words ignored")
            << numbered << QByteArray("N10 G0 X0\nN20 G1 X2\nN30 G1 X5\nN40 M30\n") << "N"
            << "A1,0:1,1"
            << "1 neu";
        QTest::newRow("N-word after a block skip")
            << QByteArray("/N10 G0\n") << QByteArray("/N0100 G0\n") << "N"
            << ""
            << "keine Änderungen";
        QTest::newRow("blanks") << QByteArray("G1 X5  Y3\n") << QByteArray("G1X5Y3\t\n") << ""
                                << "C0,1:0,1"
                                << "1 Satz geändert";
        QTest::newRow("blanks ignored") << QByteArray("G1 X5  Y3\n") << QByteArray("G1X5Y3\t\n") << "B"
                                        << ""
                                        << "keine Änderungen";
        QTest::newRow("comments ignored") << QByteArray("G1 X5 (SCHRUPPEN)\nG0 Z50 ; sicher\n")
                                          << QByteArray("G1 X5 (SCHLICHTEN)\nG0 Z50\n") << "CB"
                                          << ""
                                          << "keine Änderungen";
        QTest::newRow("comments count")
            << QByteArray("G1 X5 (SCHRUPPEN)\n") << QByteArray("G1 X5 (SCHLICHTEN)\n") << ""
            << "C0,1:0,1"
            << "1 Satz geändert";
        const QByteArray header1(
            "{---------------  17.12.2026 09:12:03  ---------------}\r\n%\r\nN10 G0\r\n");
        const QByteArray header2(
            "{---------------  17.12.2026 10:40:55  ---------------}\r\n%\r\nN10 G1\r\n");
        QTest::newRow("reception headers") << header1 << header2 << ""
                                           << "C0,1:0,1 C2,1:2,1"
                                           << "2 Sätze geändert";
        QTest::newRow("reception headers ignored") << header1 << header2 << "H"
                                                   << "C2,1:2,1"
                                                   << "1 Satz geändert";
    }

    void programs()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(QString, ignore);
        QFETCH(QString, blocks);
        QFETCH(QString, summary);
        ComparisonOptions options;
        options.IgnoreBlockNumbers = ignore.contains('N');
        options.IgnoreBlanks = ignore.contains('B');
        options.IgnoreComments = ignore.contains('C');
        options.IgnoreReceptionHeader = ignore.contains('H');
        const ProgramComparison comparison = ProgramComparison::compare(left, right, options);
        if (!blocks.isEmpty() || comparison.isEqual())
            QCOMPARE(Described(comparison), blocks);
        QCOMPARE(comparison.summary(), summary);
        // Between the blocks the lines are matched one to one: the same number on each side.
        int leftEnd = 0, rightEnd = 0;
        for (const ComparisonBlock &block : comparison.blocks()) {
            QCOMPARE(block.leftStart - leftEnd, block.rightStart - rightEnd);
            leftEnd = block.leftStart + block.leftCount;
            rightEnd = block.rightStart + block.rightCount;
        }
        QCOMPARE(comparison.leftLineCount() - leftEnd, comparison.rightLineCount() - rightEnd);
    }

    // A large program with every hundredth block changed: each change found on its own.
    void everyHundredthBlockChanged()
    {
        const ProgramComparison comparison =
            ProgramComparison::compare(NumberedProgram(50000), NumberedProgram(50000, 100));
        QCOMPARE(comparison.summary(), QStringLiteral("500 Sätze geändert"));
        QCOMPARE(int(comparison.blocks().size()), 500);
        QCOMPARE(comparison.blocks().front(),
                 (ComparisonBlock{ComparisonBlock::Kind::Changed, 100, 1, 100, 1}));
    }

    // Both sides scroll together: a line stands level with its counterpart, past a block of
    // added lines the distance grows by their number.
    void levelLines()
    {
        const ProgramComparison comparison =
            ProgramComparison::compare(QByteArray("A\nB\nC\nD\n"), QByteArray("A\nX\nY\nZ\nB\nC\nE\n"));
        QCOMPARE(Described(comparison), QStringLiteral("A1,0:1,3 C3,1:6,1"));
        QCOMPARE(comparison.rightLineFor(0), 0);
        QCOMPARE(comparison.rightLineFor(1), 4);
        QCOMPARE(comparison.rightLineFor(2), 5);
        QCOMPARE(comparison.rightLineFor(3), 6);
        QCOMPARE(comparison.leftLineFor(2), 1);
        QCOMPARE(comparison.leftLineFor(5), 2);
        QCOMPARE(comparison.blockAtOrAfterLeft(0), 0);
        QCOMPARE(comparison.blockAtOrAfterLeft(2), 1);
        QCOMPARE(comparison.blockAtOrAfterLeft(4), 2);
    }

    void rows_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<QString>("rows");

        QTest::newRow("both empty") << QByteArray() << QByteArray() << "";
        QTest::newRow("left empty") << QByteArray() << QByteArray("A\nB\n") << "-/0A -/1A";
        QTest::newRow("right empty") << QByteArray("A\nB\n") << QByteArray() << "0/-R 1/-R";
        QTest::newRow("equal") << QByteArray("A\nB\n") << QByteArray("A\nB\n") << "0/0 1/1";
        QTest::newRow("insertion") << QByteArray("A\nB\nC\n") << QByteArray("A\nX\nY\nB\nC\n")
                                   << "0/0 -/1A -/2A 1/3 2/4";
        QTest::newRow("insertion at the start") << QByteArray("A\n") << QByteArray("X\nA\n") << "-/0A 0/1";
        QTest::newRow("deletion") << QByteArray("A\nB\nC\nD\n") << QByteArray("A\nD\n")
                                  << "0/0 1/-R 2/-R 3/1";
        QTest::newRow("change, longer on the right")
            << QByteArray("A\nB\nC\n") << QByteArray("A\nX\nY\nZ\nC\n") << "0/0 1/1C -/2A -/3A 2/4";
        QTest::newRow("change, longer on the left")
            << QByteArray("A\nB\nC\nD\nE\n") << QByteArray("A\nX\nE\n") << "0/0 1/1C 2/-R 3/-R 4/2";
        QTest::newRow("insertion, then deletion")
            << QByteArray("A\nB\nC\nD\n") << QByteArray("A\nN\nB\nD\n") << "0/0 -/1A 1/2 2/-R 3/3";
    }

    // Side by side, both programs have the same number of rows: an unchanged line stands on
    // the row of its counterpart, and each line is found on its row again.
    void rows()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(QString, rows);
        const ProgramComparison comparison = ProgramComparison::compare(left, right);
        const ComparisonRows aligned(comparison);
        QCOMPARE(Described(aligned), rows);
        for (int r = 0; r < aligned.rowCount(); ++r) {
            const ComparisonRow row = aligned.row(r);
            if (row.left >= 0)
                QCOMPARE(aligned.rowOfLeftLine(row.left), r);
            if (row.right >= 0)
                QCOMPARE(aligned.rowOfRightLine(row.right), r);
        }
        for (int b = 0; b < int(comparison.blocks().size()); ++b)
            QVERIFY(aligned.row(aligned.rowOfBlock(b)).mark != LineMark::Unchanged);
    }
};

QTEST_GUILESS_MAIN(TestProgramComparison)
#include "tst_ProgramComparison.moc"
