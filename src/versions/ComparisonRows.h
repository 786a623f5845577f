#pragma once

#include "versions/ProgramComparison.h"

#include <vector>

// One row of two programs shown side by side: the line of each side on it (-1: a gap, the
// other side has a line here that this side lacks) and how the row is marked.
struct ComparisonRow
{
    int left = -1;
    int right = -1;
    LineMark mark = LineMark::Unchanged;

    friend bool operator==(const ComparisonRow &, const ComparisonRow &) = default;
};

// The rows of a comparison shown side by side, both sides in step: every unchanged line has
// its counterpart on the same row; an added block stands beside gap rows on the left, a
// removed one beside gap rows on the right, and a changed block pairs its lines up, the
// shorter side padded with gap rows. Kept as one entry per block of changes, a row is found
// by a binary search, so that two programs of 20 MB with thousands of changes need no table
// of their own million rows.
class ComparisonRows
{
public:
    ComparisonRows() = default;
    explicit ComparisonRows(const ProgramComparison &comparison);

    int rowCount() const { return m_rowCount; }
    ComparisonRow row(int index) const;
    // The row that shows a line of the left or of the right program.
    int rowOfLeftLine(int line) const;
    int rowOfRightLine(int line) const;
    // The first row of a block of changes (comparison.blocks()[index]).
    int rowOfBlock(int index) const;

private:
    struct Block
    {
        ComparisonBlock lines;
        int row = 0; // the block's first row
    };
    int rowOfLine(int line, bool left) const;

    std::vector<Block> m_blocks;
    int m_rowCount = 0;
};
