#include "editing/TextDocument.h"

#include <QCoreApplication>

namespace {

// End position of `text` inserted at `from`.
TextPosition EndOfInsert(TextPosition from, const QString &text)
{
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    if (lastBreak < 0)
        return {from.line, from.column + static_cast<int>(text.size())};
    return {from.line + static_cast<int>(text.count(QLatin1Char('\n'))),
            static_cast<int>(text.size() - lastBreak - 1)};
}

} // namespace

TextDocument::TextDocument() : m_lines(1) {}

qint64 TextDocument::TextSize() const
{
    if (isEmpty())
        return 0;
    qint64 size = 0;
    for (const QString &text : m_lines)
        size += text.size() + 2;
    return size;
}

void TextDocument::setLines(std::vector<QString> lines)
{
    m_lines = std::move(lines);
    if (m_lines.empty())
        m_lines.emplace_back();
    m_caret = m_anchor = TextPosition{};
    m_undo.clear();
    m_redo.clear();
    m_typingOpen = false;
    m_modified = false;
}

void TextDocument::clear()
{
    setLines({});
}

TextPosition TextDocument::clamp(TextPosition position) const
{
    position.line = std::clamp(position.line, 0, lineCount() - 1);
    position.column = std::clamp(position.column, 0, static_cast<int>(line(position.line).size()));
    return position;
}

TextPosition TextDocument::endPosition() const
{
    return {lineCount() - 1, static_cast<int>(m_lines.back().size())};
}

void TextDocument::setCaret(TextPosition position, bool keepAnchor)
{
    m_caret = clamp(position);
    if (!keepAnchor)
        m_anchor = m_caret;
}

void TextDocument::select(TextPosition from, TextPosition to)
{
    m_anchor = clamp(from);
    m_caret = clamp(to);
}

void TextDocument::selectAll()
{
    select({}, endPosition());
}

void TextDocument::CollapseSelection(bool toEnd)
{
    setCaret(toEnd ? selectionEnd() : selectionStart());
}

QString TextDocument::selectedText() const
{
    return textInRange(selectionStart(), selectionEnd());
}

QString TextDocument::textInRange(TextPosition from, TextPosition to) const
{
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from.line == to.line)
        return line(from.line).mid(from.column, to.column - from.column);
    QString text = line(from.line).mid(from.column);
    for (int i = from.line + 1; i < to.line; ++i)
        text += QLatin1Char('\n') + line(i);
    text += QLatin1Char('\n') + line(to.line).left(to.column);
    return text;
}

bool TextDocument::fitsLimits(TextPosition from, TextPosition to, const QString &text)
{
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    const qint64 addedLines = text.count(QLatin1Char('\n')) - (to.line - from.line);
    if (lineCount() + addedLines > MaxLines) {
        m_errorText = QCoreApplication::translate("TextDocument", "Der Editor fasst höchstens %L1 Zeilen.")
                          .arg(MaxLines);
        return false;
    }
    // The longest line that would result: the parts of the inserted text, the first one
    // joined to the text before `from`, the last one to the text behind `to`.
    const qint64 tail = line(to.line).size() - to.column;
    qint64 longest = 0;
    qsizetype partStart = 0;
    for (;;) {
        const qsizetype partEnd = text.indexOf(QLatin1Char('\n'), partStart);
        qint64 length = (partEnd < 0 ? text.size() : partEnd) - partStart;
        if (partStart == 0)
            length += from.column;
        if (partEnd < 0)
            length += tail;
        longest = std::max(longest, length);
        if (partEnd < 0)
            break;
        partStart = partEnd + 1;
    }
    if (longest > MaxLineLength) {
        m_errorText = QCoreApplication::translate(
                          "TextDocument", "Eine Zeile im Editor darf höchstens %L1 Zeichen lang sein.")
                          .arg(MaxLineLength);
        return false;
    }
    return true;
}

bool TextDocument::replaceRange(TextPosition from, TextPosition to, const QString &text)
{
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from == to && text.isEmpty())
        return true;
    if (!fitsLimits(from, to, text))
        return false;
    Edit edit{from, {}, textInRange(from, to), text};
    edit.insertedEnd = applyReplace(from, to, text);
    setCaret(edit.insertedEnd);
    record(std::move(edit));
    m_modified = true;
    return true;
}

bool TextDocument::replaceLine(int index, QString text)
{
    if (text.size() > MaxLineLength) {
        m_errorText = QCoreApplication::translate(
                          "TextDocument", "Eine Zeile im Editor darf höchstens %L1 Zeichen lang sein.")
                          .arg(MaxLineLength);
        return false;
    }
    QString &line = m_lines[static_cast<size_t>(index)];
    Edit edit{{index, 0}, {index, static_cast<int>(text.size())}, std::move(line), text};
    line = std::move(text);
    m_caret = clamp(m_caret);
    m_anchor = clamp(m_anchor);
    record(std::move(edit));
    m_modified = true;
    return true;
}

bool TextDocument::insertText(const QString &text)
{
    return replaceRange(selectionStart(), selectionEnd(), text);
}

TextPosition TextDocument::applyReplace(TextPosition from, TextPosition to, const QString &text)
{
    const auto first = m_lines.begin() + from.line;
    if (from.line == to.line && !text.contains(QLatin1Char('\n'))) {
        if (from.column == 0 && to.column == first->size())
            *first = text; // a whole line: share the new text instead of copying it
        else
            first->replace(from.column, to.column - from.column, text);
        return {from.line, from.column + static_cast<int>(text.size())};
    }
    const QString suffix = line(to.line).mid(to.column);
    QStringList parts = text.split(QLatin1Char('\n'));
    parts.front().prepend(line(from.line).left(from.column));
    const TextPosition end{from.line + static_cast<int>(parts.size()) - 1,
                           static_cast<int>(parts.back().size())};
    parts.back().append(suffix);

    // Reuse the lines that are there, then insert or erase the difference.
    const int oldCount = to.line - from.line + 1;
    const int newCount = static_cast<int>(parts.size());
    const int common = std::min(oldCount, newCount);
    for (int i = 0; i < common; ++i)
        m_lines[static_cast<size_t>(from.line + i)] = std::move(parts[i]);
    if (newCount > oldCount)
        m_lines.insert(first + common, std::make_move_iterator(parts.begin() + common),
                       std::make_move_iterator(parts.end()));
    else if (oldCount > newCount)
        m_lines.erase(first + common, first + oldCount);
    return end;
}

void TextDocument::record(Edit edit)
{
    m_redo.clear();
    if (m_groupDepth > 0) {
        if (!m_groupOpen) {
            m_undo.emplace_back();
            m_groupOpen = true;
        }
        m_undo.back().push_back(std::move(edit));
        m_typingOpen = false;
        return;
    }
    // Typing letter by letter undoes as one word (with the blanks behind it).
    const bool typing =
        edit.removed.isEmpty() && edit.inserted.size() == 1 && edit.inserted != QLatin1String("\n");
    if (typing && m_typingOpen && !m_undo.empty() && m_undo.back().size() == 1) {
        Edit &last = m_undo.back().front();
        const bool wordAfterBlank =
            !edit.inserted.front().isSpace() && !last.inserted.isEmpty() && last.inserted.back().isSpace();
        if (last.removed.isEmpty() && last.insertedEnd == edit.from &&
            !last.inserted.contains(QLatin1Char('\n')) && !wordAfterBlank) {
            last.inserted += edit.inserted;
            last.insertedEnd = edit.insertedEnd;
            return;
        }
    }
    m_typingOpen = typing;
    m_undo.push_back(EditGroup{std::move(edit)});
}

void TextDocument::beginEditGroup()
{
    if (m_groupDepth++ == 0)
        m_groupOpen = false;
}

void TextDocument::endEditGroup()
{
    if (m_groupDepth > 0)
        --m_groupDepth;
}

void TextDocument::undo()
{
    if (m_undo.empty())
        return;
    EditGroup group = std::move(m_undo.back());
    m_undo.pop_back();
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        applyReplace(it->from, it->insertedEnd, it->removed);
        select(it->from, EndOfInsert(it->from, it->removed));
    }
    m_redo.push_back(std::move(group));
    m_typingOpen = false;
    m_modified = true;
}

void TextDocument::redo()
{
    if (m_redo.empty())
        return;
    EditGroup group = std::move(m_redo.back());
    m_redo.pop_back();
    for (const Edit &edit : group) {
        applyReplace(edit.from, EndOfInsert(edit.from, edit.removed), edit.inserted);
        setCaret(edit.insertedEnd);
    }
    m_undo.push_back(std::move(group));
    m_typingOpen = false;
    m_modified = true;
}
