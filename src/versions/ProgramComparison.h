#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// What a comparison of two programs leaves out of each line before the lines are compared.
struct ComparisonOptions
{
    bool IgnoreBlockNumbers = false; // the N-word at the start of a block ("N0010 G1 X5": "G1 X5")
    bool IgnoreBlanks = false;       // every blank and tab
    bool IgnoreComments = false;     // "(...)" and from ";" to the end of the line
    // A first line "{---------------  <time>  ---------------}" as a reception writes it: it
    // holds the time of the reception, not what the machine sent.
    bool IgnoreReceptionHeader = false;

    friend bool operator==(const ComparisonOptions &, const ComparisonOptions &) = default;
};

// One run of lines that differ: lines of the left program replaced by lines of the right one
// (Changed), lines only on the right (Added) or only on the left (Removed). Lines count from 0.
struct ComparisonBlock
{
    enum class Kind { Changed, Added, Removed };
    Kind kind = Kind::Changed;
    int leftStart = 0;
    int leftCount = 0;
    int rightStart = 0;
    int rightCount = 0;

    friend bool operator==(const ComparisonBlock &, const ComparisonBlock &) = default;
};

// How a line shows in a comparison: in a block of changes, a line that stands against a line
// of the other side is changed; the rest of the longer side is added or removed.
enum class LineMark : uint8_t { Unchanged, Changed, Added, Removed };

// Two programs compared line by line (blocks, in NC terms). Lines end at Cr Lf, Lf or Cr, so
// programs that differ only in their line ends are equal. Each line is turned into a number
// first (equal lines, after the options, get the same number); the lines that occur once on
// each side anchor the comparison, and the runs between anchors are compared with the O(NP)
// algorithm of Wu, Manber and Myers (dtl), so that two programs of 20 MB that differ in a
// few thousand blocks compare in a fraction of a second.
class ProgramComparison
{
public:
    ProgramComparison() = default;

    static ProgramComparison compare(QByteArrayView left, QByteArrayView right,
                                     const ComparisonOptions &options = {});
    // Reads both files (whole) and compares them; false with a German `error` when one cannot
    // be read.
    static bool compareFiles(const QString &leftPath, const QString &rightPath,
                             const ComparisonOptions &options, ProgramComparison *result, QString *error);

    const std::vector<ComparisonBlock> &blocks() const { return m_blocks; }
    int leftLineCount() const { return m_leftLines; }
    int rightLineCount() const { return m_rightLines; }
    bool isEqual() const { return m_blocks.empty(); }

    // Lines of a block of changes that stand against lines on the other side count as
    // changed; what is left over of the longer side counts as new or removed.
    int changedLines() const { return m_changed; }
    int addedLines() const { return m_added; }
    int removedLines() const { return m_removed; }
    // "12 Sätze geändert, 3 neu, 1 entfernt"; "keine Änderungen" when the programs are equal.
    QString summary() const;

    // The line on the other side that stands level with `line` (for scrolling both sides
    // together): the same distance from the last common line before it, at most the end of
    // the block it is in.
    int rightLineFor(int leftLine) const;
    int leftLineFor(int rightLine) const;

    // The index of the first block that ends after `leftLine` (blocks().size() when none).
    int blockAtOrAfterLeft(int leftLine) const;

private:
    void addBlock(int leftStart, int leftEnd, int rightStart, int rightEnd);

    std::vector<ComparisonBlock> m_blocks;
    int m_leftLines = 0;
    int m_rightLines = 0;
    int m_changed = 0;
    int m_added = 0;
    int m_removed = 0;
};
