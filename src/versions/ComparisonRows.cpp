#include "versions/ComparisonRows.h"

#include <algorithm>

ComparisonRows::ComparisonRows(const ProgramComparison &comparison)
{
    m_blocks.reserve(comparison.blocks().size());
    int padding = 0; // gap rows on the left so far
    for (const ComparisonBlock &block : comparison.blocks()) {
        m_blocks.push_back({block, block.leftStart + padding});
        padding += std::max(block.leftCount, block.rightCount) - block.leftCount;
    }
    m_rowCount = comparison.leftLineCount() + padding;
}

ComparisonRow ComparisonRows::row(int index) const
{
    if (index < 0 || index >= m_rowCount)
        return {};
    // The last block that begins at or before the row.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](int value, const Block &block) { return value < block.row; });
    if (after == m_blocks.begin())
        return {index, index, LineMark::Unchanged};
    const Block &block = *(after - 1);
    const int into = index - block.row;
    const int leftCount = block.lines.leftCount;
    const int rightCount = block.lines.rightCount;
    const int height = std::max(leftCount, rightCount);
    if (into >= height) {
        const int past = into - height;
        return {block.lines.leftStart + leftCount + past, block.lines.rightStart + rightCount + past,
                LineMark::Unchanged};
    }
    ComparisonRow row;
    row.left = into < leftCount ? block.lines.leftStart + into : -1;
    row.right = into < rightCount ? block.lines.rightStart + into : -1;
    row.mark = row.left < 0 ? LineMark::Added : row.right < 0 ? LineMark::Removed : LineMark::Changed;
    return row;
}

int ComparisonRows::rowOfLine(int line, bool left) const
{
    const auto start = [left](const Block &block) {
        return left ? block.lines.leftStart : block.lines.rightStart;
    };
    const auto count = [left](const Block &block) {
        return left ? block.lines.leftCount : block.lines.rightCount;
    };
    // The last block that begins at or before the line; a block of the other side's lines
    // that begins at the line stands before it.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), line,
                                        [&](int value, const Block &block) { return value < start(block); });
    if (after == m_blocks.begin())
        return line;
    const Block &block = *(after - 1);
    const int into = line - start(block);
    if (into < count(block))
        return block.row + into;
    const int height = std::max(block.lines.leftCount, block.lines.rightCount);
    return block.row + height + (into - count(block));
}

int ComparisonRows::rowOfLeftLine(int line) const
{
    return rowOfLine(line, true);
}

int ComparisonRows::rowOfRightLine(int line) const
{
    return rowOfLine(line, false);
}

int ComparisonRows::rowOfBlock(int index) const
{
    if (index < 0 || index >= int(m_blocks.size()))
        return 0;
    return m_blocks[size_t(index)].row;
}
