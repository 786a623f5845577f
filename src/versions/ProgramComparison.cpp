#include "versions/ProgramComparison.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using Line = std::string_view;

// Calls take(line) for each line of a program: lines end at Cr Lf, Lf or Cr; text after the
// last line end is a line, an empty rest is none.
template <typename Take> void ForEachLine(QByteArrayView bytes, const Take &take)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        take(Line(data + start, size_t(end - start)));
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsReceptionHeader(Line line)
{
    return line.size() >= 8 && line.substr(0, 4) == "{---" && line.substr(line.size() - 4) == "---}";
}

// The line as it is compared. Only lines that the options change are copied, into `arena`,
// which is reserved large enough beforehand never to move.
Line Normalized(Line line, const ComparisonOptions &options, std::string &arena)
{
    if (!options.IgnoreBlockNumbers && !options.IgnoreBlanks && !options.IgnoreComments)
        return line;
    const size_t start = arena.size();
    size_t i = 0;
    if (options.IgnoreBlockNumbers) {
        // Blanks and a block skip "/" may stand before the N-word; they stay.
        size_t at = 0;
        while (at < line.size() && (IsBlank(line[at]) || line[at] == '/'))
            ++at;
        if (at + 1 < line.size() && (line[at] == 'N' || line[at] == 'n') && IsDigit(line[at + 1])) {
            arena.append(line.data(), at);
            at += 1;
            while (at < line.size() && IsDigit(line[at]))
                ++at;
            while (at < line.size() && IsBlank(line[at]))
                ++at;
            i = at;
        }
    }
    int depth = 0;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (options.IgnoreComments) {
            if (c == ';' && depth == 0)
                break;
            if (c == '(') {
                ++depth;
                continue;
            }
            if (c == ')' && depth > 0) {
                --depth;
                continue;
            }
            if (depth > 0)
                continue;
        }
        if (options.IgnoreBlanks && IsBlank(c))
            continue;
        arena.push_back(c);
    }
    return Line(arena.data() + start, arena.size() - start);
}

// Gives every distinct line a number, the same on both sides: an open-addressing table of
// line numbers, with each distinct line's text and hash kept once.
class LineNumbering
{
public:
    explicit LineNumbering(size_t expectedLines)
    {
        size_t size = 1024;
        while (size < expectedLines * 2)
            size *= 2;
        m_slots.assign(size, 0);
        m_mask = size - 1;
    }

    uint32_t number(Line line)
    {
        const size_t hash = std::hash<Line>()(line);
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const uint32_t taken = m_slots[slot];
            if (taken == 0) {
                m_texts.push_back(line);
                m_hashes.push_back(hash);
                m_slots[slot] = uint32_t(m_texts.size());
                if (m_texts.size() * 2 > m_slots.size())
                    grow();
                return uint32_t(m_texts.size() - 1);
            }
            if (m_hashes[taken - 1] == hash && m_texts[taken - 1] == line)
                return taken - 1;
        }
    }

    size_t count() const { return m_texts.size(); }

private:
    void grow()
    {
        std::vector<uint32_t> old(m_slots.size() * 2, 0);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (size_t n = 0; n < m_texts.size(); ++n) {
            size_t slot = m_hashes[n] & m_mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = uint32_t(n + 1);
        }
    }

    std::vector<uint32_t> m_slots; // number + 1; 0 = free
    std::vector<Line> m_texts;
    std::vector<size_t> m_hashes;
    size_t m_mask = 0;
};

// The number of each line of the program, in order.
std::vector<uint32_t> Numbered(QByteArrayView bytes, const ComparisonOptions &options,
                               LineNumbering &numbering, std::string &arena)
{
    static constexpr std::string_view HeaderKey("\x01header");
    std::vector<uint32_t> numbers;
    numbers.reserve(size_t(std::count(bytes.begin(), bytes.end(), '\n') + 1));
    ForEachLine(bytes, [&](Line line) {
        if (numbers.empty() && options.IgnoreReceptionHeader && IsReceptionHeader(line))
            numbers.push_back(numbering.number(HeaderKey));
        else
            numbers.push_back(numbering.number(Normalized(line, options, arena)));
    });
    return numbers;
}

// Collects the matched lines in order and turns the gaps between them into blocks.
class Matcher
{
public:
    Matcher(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, size_t distinct)
        : m_a(a), m_b(b), m_distinct(distinct)
    {
    }

    // Calls match(i, j) for the common lines, in increasing order of both.
    template <typename Match> void run(const Match &match)
    {
        int a0 = 0, b0 = 0, a1 = int(m_a.size()), b1 = int(m_b.size());
        while (a0 < a1 && b0 < b1 && m_a[size_t(a0)] == m_b[size_t(b0)])
            match(a0++, b0++);
        std::vector<std::pair<int, int>> tail;
        while (a1 > a0 && b1 > b0 && m_a[size_t(a1 - 1)] == m_b[size_t(b1 - 1)])
            tail.emplace_back(--a1, --b1);
        int pa = a0, pb = b0;
        for (const auto &[i, j] : anchors(a0, a1, b0, b1)) {
            gap(pa, i, pb, j, match);
            match(i, j);
            pa = i + 1;
            pb = j + 1;
        }
        gap(pa, a1, pb, b1, match);
        for (auto it = tail.rbegin(); it != tail.rend(); ++it)
            match(it->first, it->second);
    }

private:
    // The lines that occur exactly once on each side, in the longest run that is in order on
    // both sides (patience sorting).
    std::vector<std::pair<int, int>> anchors(int a0, int a1, int b0, int b1) const
    {
        std::vector<uint32_t> countA(m_distinct, 0), countB(m_distinct, 0);
        std::vector<int> whereB(m_distinct, -1);
        for (int i = a0; i < a1; ++i)
            ++countA[m_a[size_t(i)]];
        for (int j = b0; j < b1; ++j) {
            ++countB[m_b[size_t(j)]];
            whereB[m_b[size_t(j)]] = j;
        }
        std::vector<std::pair<int, int>> unique;
        for (int i = a0; i < a1; ++i) {
            const uint32_t n = m_a[size_t(i)];
            if (countA[n] == 1 && countB[n] == 1)
                unique.emplace_back(i, whereB[n]);
        }
        // Longest increasing run of the right-hand positions.
        std::vector<int> pileTops; // index into `unique` of each pile's top
        std::vector<int> previous(unique.size(), -1);
        for (int k = 0; k < int(unique.size()); ++k) {
            const int j = unique[size_t(k)].second;
            const auto pile = std::lower_bound(pileTops.begin(), pileTops.end(), j, [&](int top, int value) {
                return unique[size_t(top)].second < value;
            });
            if (pile != pileTops.begin())
                previous[size_t(k)] = *(pile - 1);
            if (pile == pileTops.end())
                pileTops.push_back(k);
            else
                *pile = k;
        }
        std::vector<std::pair<int, int>> result;
        for (int k = pileTops.empty() ? -1 : pileTops.back(); k >= 0; k = previous[size_t(k)])
            result.push_back(unique[size_t(k)]);
        std::reverse(result.begin(), result.end());
        return result;
    }

    template <typename Match> void gap(int a0, int a1, int b0, int b1, const Match &match) const
    {
        while (a0 < a1 && b0 < b1 && m_a[size_t(a0)] == m_b[size_t(b0)])
            match(a0++, b0++);
        int e1 = a1, f1 = b1;
        while (e1 > a0 && f1 > b0 && m_a[size_t(e1 - 1)] == m_b[size_t(f1 - 1)]) {
            --e1;
            --f1;
        }
        if (e1 > a0 && f1 > b0) {
            const std::vector<uint32_t> a(m_a.begin() + a0, m_a.begin() + e1);
            const std::vector<uint32_t> b(m_b.begin() + b0, m_b.begin() + f1);
            dtl::Diff<uint32_t, std::vector<uint32_t>> diff(a, b);
            diff.compose();
            for (const auto &[element, info] : diff.getSes().getSequence()) {
                if (info.type == dtl::SES_COMMON)
                    match(a0 + int(info.beforeIdx) - 1, b0 + int(info.afterIdx) - 1);
            }
        }
        for (int i = e1, j = f1; i < a1; ++i, ++j)
            match(i, j);
    }

    const std::vector<uint32_t> &m_a;
    const std::vector<uint32_t> &m_b;
    size_t m_distinct;
};

QString ChangedBlocks(int count)
{
    return count == 1 ? QStringLiteral("1 Satz geändert") : QStringLiteral("%1 Sätze geändert").arg(count);
}

} // namespace

ProgramComparison ProgramComparison::compare(QByteArrayView left, QByteArrayView right,
                                             const ComparisonOptions &options)
{
    ProgramComparison result;
    std::vector<uint32_t> a, b;
    size_t distinct = 0;
    {
        std::string arena;
        if (options.IgnoreBlockNumbers || options.IgnoreBlanks || options.IgnoreComments)
            arena.reserve(size_t(left.size() + right.size()));
        // A program line is some 20 to 40 bytes long; most lines are on both sides.
        LineNumbering numbering(size_t((left.size() + right.size()) / 48));
        a = Numbered(left, options, numbering, arena);
        b = Numbered(right, options, numbering, arena);
        result.m_leftLines = int(a.size());
        result.m_rightLines = int(b.size());
        distinct = numbering.count();
    }
    int nextA = 0, nextB = 0;
    Matcher(a, b, distinct).run([&](int i, int j) {
        result.addBlock(nextA, i, nextB, j);
        nextA = i + 1;
        nextB = j + 1;
    });
    result.addBlock(nextA, int(a.size()), nextB, int(b.size()));
    return result;
}

bool ProgramComparison::compareFiles(const QString &leftPath, const QString &rightPath,
                                     const ComparisonOptions &options, ProgramComparison *result,
                                     QString *error)
{
    QByteArray contents[2];
    const QString paths[2] = {leftPath, rightPath};
    for (int side = 0; side < 2; ++side) {
        QFile file(paths[side]);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden (%2).")
                             .arg(QDir::toNativeSeparators(paths[side]), file.errorString());
            return false;
        }
        contents[side] = file.readAll();
    }
    *result = compare(contents[0], contents[1], options);
    return true;
}

void ProgramComparison::addBlock(int leftStart, int leftEnd, int rightStart, int rightEnd)
{
    const int leftCount = leftEnd - leftStart;
    const int rightCount = rightEnd - rightStart;
    if (leftCount == 0 && rightCount == 0)
        return;
    ComparisonBlock block{ComparisonBlock::Kind::Changed, leftStart, leftCount, rightStart, rightCount};
    if (leftCount == 0)
        block.kind = ComparisonBlock::Kind::Added;
    else if (rightCount == 0)
        block.kind = ComparisonBlock::Kind::Removed;
    m_changed += std::min(leftCount, rightCount);
    m_added += std::max(0, rightCount - leftCount);
    m_removed += std::max(0, leftCount - rightCount);
    m_blocks.push_back(block);
}

QString ProgramComparison::summary() const
{
    if (isEqual())
        return QStringLiteral("keine Änderungen");
    QStringList parts;
    if (m_changed > 0)
        parts << ChangedBlocks(m_changed);
    if (m_added > 0)
        parts << QStringLiteral("%1 neu").arg(m_added);
    if (m_removed > 0)
        parts << QStringLiteral("%1 entfernt").arg(m_removed);
    return parts.join(QStringLiteral(", "));
}

int ProgramComparison::blockAtOrAfterLeft(int leftLine) const
{
    const auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), leftLine,
                                     [](const ComparisonBlock &block, int line) {
                                         return block.leftStart + std::max(block.leftCount, 1) <= line;
                                     });
    return int(it - m_blocks.begin());
}

namespace {

// The line on side 2 level with `line` on side 1; `start1`/`count1` pick side 1's range.
template <typename Start1, typename Count1, typename Start2, typename Count2>
int LevelLine(const std::vector<ComparisonBlock> &blocks, int line, Start1 start1, Count1 count1,
              Start2 start2, Count2 count2)
{
    // The last block that starts at or before the line.
    const auto after =
        std::upper_bound(blocks.begin(), blocks.end(), line,
                         [&](int value, const ComparisonBlock &block) { return value < start1(block); });
    if (after == blocks.begin())
        return line;
    const ComparisonBlock &block = *(after - 1);
    const int into = line - start1(block);
    if (into < count1(block))
        return start2(block) + std::min(into, std::max(count2(block) - 1, 0));
    return start2(block) + count2(block) + (into - count1(block));
}

} // namespace

int ProgramComparison::rightLineFor(int leftLine) const
{
    return LevelLine(
        m_blocks, leftLine, [](const ComparisonBlock &b) { return b.leftStart; },
        [](const ComparisonBlock &b) { return b.leftCount; },
        [](const ComparisonBlock &b) { return b.rightStart; },
        [](const ComparisonBlock &b) { return b.rightCount; });
}

int ProgramComparison::leftLineFor(int rightLine) const
{
    return LevelLine(
        m_blocks, rightLine, [](const ComparisonBlock &b) { return b.rightStart; },
        [](const ComparisonBlock &b) { return b.rightCount; },
        [](const ComparisonBlock &b) { return b.leftStart; },
        [](const ComparisonBlock &b) { return b.leftCount; });
}
