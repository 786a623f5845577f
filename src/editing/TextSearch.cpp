/*
 * Finds and replaces text in a TextDocument, with every match lying inside one line.
 * searchDocument and replaceInDocument cut their texts to MaxSearchLength and take a start point
 * from StartPoint, which looks at the options and the current selection. Find then walks the lines
 * forward or backward, reading each one into a single reused buffer. FindInLine and
 * FindInLineBackward apply the case and whole-word rules within a line. ReplaceAll rewrites each
 * affected line as a whole inside one edit group and puts the caret behind the last replacement. A
 * single replace overwrites a matching selection and then searches for the next occurrence.
 */
#include "editing/TextSearch.h"

#include "editing/TextDocument.h"

#include <optional>

namespace {

constexpr int MaxSearchLength = 255;

struct Match
{
    TextPosition start;
    TextPosition end;
};

Qt::CaseSensitivity CaseRule(const SearchOptions &options)
{
    return options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool IsWholeWord(const QString &line, qsizetype at, qsizetype length)
{
    // The line's edges count as delimiters. For example, "b" at column 2 of "a_b" fails because
    // the '_' before it is a word character.
    if (at > 0 && !isWordDelimiter(line.at(at - 1)))
        return false;
    const qsizetype behind = at + length;
    return behind >= line.size() || isWordDelimiter(line.at(behind));
}

// The first match in `line` that starts at or after `from` and ends at or before `limit`.
qsizetype FindInLine(const QString &line, const QString &text, qsizetype from, qsizetype limit,
                     const SearchOptions &options)
{
    // indexOf returns rising positions, so once a candidate ends past `limit`, every later one
    // does too and the loop can stop. Stepping by one instead of by the text length also tries
    // overlapping candidates that a failed whole-word test would otherwise skip.
    for (qsizetype at = line.indexOf(text, from, CaseRule(options)); at >= 0 && at + text.size() <= limit;
         at = line.indexOf(text, at + 1, CaseRule(options))) {
        if (!options.wholeWords || IsWholeWord(line, at, text.size()))
            return at;
    }
    return -1;
}

// The last match in `line` that ends at or before `limit`.
qsizetype FindInLineBackward(const QString &line, const QString &text, qsizetype limit,
                             const SearchOptions &options)
{
    // Starting at `limit - text.size()` makes any match found end at or before `limit`: with limit
    // 5 and "ab", the last possible start is 3. A negative start means the text cannot fit, so the
    // loop is skipped.
    for (qsizetype from = limit - text.size(); from >= 0;) {
        const qsizetype at = line.lastIndexOf(text, from, CaseRule(options));
        if (at < 0)
            return -1;
        if (!options.wholeWords || IsWholeWord(line, at, text.size()))
            return at;
        // The next earlier candidate may overlap the one rejected by the whole-word rule.
        from = at - 1;
    }
    return -1;
}

TextPosition StartPoint(const TextDocument &document, const SearchOptions &options, bool forReplaceAll)
{
    if (options.wholeText)
        return options.backward ? document.endPosition() : TextPosition{};
    // A search goes on behind the selection; replace-all includes a selected occurrence.
    if (options.backward)
        return forReplaceAll ? document.selectionEnd() : document.selectionStart();
    return forReplaceAll ? document.selectionStart() : document.selectionEnd();
}

std::optional<Match> Find(const TextDocument &document, const QString &text, TextPosition from,
                          const SearchOptions &options)
{
    // The text is already cut to MaxSearchLength, so the int cast cannot lose digits.
    const int length = static_cast<int>(text.size());
    QString line; // one buffer for all lines
    if (!options.backward) {
        for (int l = from.line; l < document.lineCount(); ++l) {
            document.readLine(l, line);
            const qsizetype at =
                FindInLine(line, text, l == from.line ? from.column : 0, line.size(), options);
            if (at >= 0)
                return Match{{l, static_cast<int>(at)}, {l, static_cast<int>(at) + length}};
        }
        return std::nullopt;
    }
    for (int l = from.line; l >= 0; --l) {
        document.readLine(l, line);
        const qsizetype at =
            FindInLineBackward(line, text, l == from.line ? from.column : line.size(), options);
        if (at >= 0)
            return Match{{l, static_cast<int>(at)}, {l, static_cast<int>(at) + length}};
    }
    return std::nullopt;
}

int ReplaceAll(TextDocument &document, const QString &text, const QString &replacement,
               const SearchOptions &options)
{
    // forReplaceAll is true so that a selected occurrence is included rather than skipped.
    const TextPosition start = StartPoint(document, options, true);
    // Backward covers the lines from the first up to the start line; forward covers the start line
    // to the last line.
    const int firstLine = options.backward ? 0 : start.line;
    const int lastLine = options.backward ? start.line : document.lineCount() - 1;
    int count = 0;
    // When nothing is replaced, the caret is set back to where it already was.
    TextPosition lastEnd = document.caret();
    // All line rewrites form one undo step.
    document.beginEditGroup();
    QString line; // one buffer for all lines
    for (int l = firstLine; l <= lastLine; ++l) {
        document.readLine(l, line);
        // On the start line, a forward run only takes matches from the start column on, and a
        // backward run only takes matches ending at or before it.
        const qsizetype from = (!options.backward && l == start.line) ? start.column : 0;
        const qsizetype limit = (options.backward && l == start.line) ? start.column : line.size();
        qsizetype at = FindInLine(line, text, from, limit, options);
        if (at < 0)
            continue;
        QString changed;
        changed.reserve(line.size() + 4 * (replacement.size() - text.size()) + 16);
        // The part before `from` is kept unchanged.
        changed += QStringView(line).left(from);
        qsizetype copied = from;
        int inLine = 0;
        // Each further search runs on the original line from the end of the previous match, so
        // matches never overlap and replacement text is never searched again. For example, "aa" in
        // "aaaa" matches at 0 and 2.
        for (; at >= 0; at = FindInLine(line, text, copied, limit, options)) {
            changed += QStringView(line).mid(copied, at - copied);
            changed += replacement;
            copied = at + text.size();
            ++inLine;
        }
        changed += QStringView(line).mid(copied);
        // changedSize - tail is the end of the last replacement in the new line. For "foo bar"
        // with "foo" replaced by "x": copied 3, tail 4, new size 5, so the caret column is 1.
        const qsizetype tail = line.size() - copied;
        const int changedSize = static_cast<int>(changed.size());
        if (!document.replaceLine(l, std::move(changed))) {
            // The edit group is closed even on refusal; lines rewritten before the refusal stay
            // changed in it.
            document.endEditGroup();
            return ReplaceRefused;
        }
        lastEnd = {l, static_cast<int>(changedSize - tail)};
        count += inLine;
    }
    document.endEditGroup();
    document.setCaret(lastEnd);
    // A count of 0 is reported as -1, matching the single replace's "nothing found".
    return count > 0 ? count : -1;
}

} // namespace

bool isWordDelimiter(QChar c)
{
    return !c.isLetterOrNumber() && c != QLatin1Char('_');
}

bool searchDocument(TextDocument &document, const QString &text, const SearchOptions &options)
{
    const QString wanted = text.left(MaxSearchLength);
    if (wanted.isEmpty()) {
        // An empty text counts as found; the caret is set to its own place, and the header states
        // that then nothing is selected.
        document.setCaret(document.caret());
        return true;
    }
    const auto match = Find(document, wanted, StartPoint(document, options, false), options);
    if (!match)
        return false;
    document.select(match->start, match->end);
    return true;
}

int replaceInDocument(TextDocument &document, const QString &search, const QString &replacement,
                      const SearchOptions &options)
{
    const QString text = search.left(MaxSearchLength);
    const QString with = replacement.left(MaxSearchLength);
    // An empty search never replaces, and the call returns before any edit is made.
    if (text.isEmpty())
        return -1;
    if (options.replaceAll)
        return ReplaceAll(document, text, with, options);

    bool replaced = false;
    // The comparison uses only the case rule; the whole-word option plays no part here.
    if (document.hasSelection() && document.selectedText().compare(text, CaseRule(options)) == 0) {
        const TextPosition start = document.selectionStart();
        if (!document.insertText(with))
            return ReplaceRefused;
        // Go on behind the replacement, so that it is not found again.
        if (options.backward)
            document.setCaret(start);
        replaced = true;
    }
    SearchOptions next = options;
    if (replaced)
        next.wholeText = false;
    const auto match = Find(document, text, StartPoint(document, next, false), next);
    if (match) {
        document.select(match->start, match->end);
        return replaced ? 1 : 0;
    }
    return replaced ? 1 : -1;
}
