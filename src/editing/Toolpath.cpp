/*
 * Answers line queries on the moves, which lie in non-decreasing line order, using binary searches
 * over their line numbers. It also adds up the memory the path's vectors hold.
 */
#include "editing/Toolpath.h"

#include <algorithm>
#include <type_traits>

int Toolpath::moveAtLine(int line) const
{
    // Moves come in program order, so their lines never fall.
    const auto after = std::upper_bound(moves.begin(), moves.end(), line,
                                        [](int l, const ToolpathMove &move) { return l < move.line; });
    if (after == moves.begin())
        return -1;
    const auto [first, end] = movesOfLine(line);
    if (first < end)
        return first;
    return static_cast<int>(after - moves.begin()) - 1;
}

std::pair<int, int> Toolpath::movesOfLine(int line) const
{
    const auto range = std::equal_range(moves.begin(), moves.end(), line, [](const auto &a, const auto &b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
            return a < b.line;
        else
            return a.line < b;
    });
    return {static_cast<int>(range.first - moves.begin()), static_cast<int>(range.second - moves.begin())};
}

size_t Toolpath::memoryBytes() const
{
    size_t bytes = points.capacity() * sizeof(ToolpathPoint) + moves.capacity() * sizeof(ToolpathMove) +
                   problems.capacity() * sizeof(ToolpathProblem);
    for (const ToolpathProblem &problem : problems)
        bytes += static_cast<size_t>(problem.text.capacity()) * 2;
    return bytes;
}
