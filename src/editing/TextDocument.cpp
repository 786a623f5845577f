/*
 * Holds the editor's text as code page 1252 bytes. Lines of an opened file point into one shared
 * block, m_base, while an edited line sets the Owned bit in its length and points to a slot in
 * m_owned, whose freed slots are reused. Each public edit encodes the text and checks the limits
 * before anything changes; applyReplace then rewrites the lines, and record stores an Edit of
 * removed and inserted bytes. Undo and redo replay these Edits through applyReplace, so the
 * history is cleared before m_base is replaced. For a UTF-8 file, unedited lines are found again
 * through their start in m_base.
 */
#include "editing/TextDocument.h"

#include "library/Cp1252.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

// End position of `text` inserted at `from`.
TextPosition EndOfInsert(TextPosition from, QByteArrayView text)
{
    // Example: from {2,3} with "ab\ncd" gives lastBreak 2 and one break, so the end is {3, 5-2-1}
    // = {3,2}.
    const qsizetype lastBreak = text.lastIndexOf('\n');
    if (lastBreak < 0)
        return {from.line, from.column + static_cast<int>(text.size())};
    return {from.line + static_cast<int>(text.count('\n')), static_cast<int>(text.size() - lastBreak - 1)};
}

} // namespace

void TextDocument::decode(QByteArrayView bytes, QString &text)
{
    Cp1252::decodeInto(bytes, text);
}

QString TextDocument::decode(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype ascii = 0;
    // Scans for the first byte with the high bit set; bytes below 128 mean the same in Latin-1 and
    // code page 1252, so an all-ASCII line skips the table.
    while (ascii < size && static_cast<signed char>(data[ascii]) >= 0)
        ++ascii;
    if (ascii == size)
        return QString::fromLatin1(data, size);
    QString text;
    Cp1252::decodeInto(bytes, text);
    return text;
}

bool TextDocument::encode(const QString &text, QByteArray &bytes, QChar *missing)
{
    // The table is indexed by the UTF-16 code unit; a negative entry means the code page has no
    // byte for it.
    const auto &table = Cp1252::lookupTables().fromUnicode;
    // One byte per character, so the output is sized once up front; on failure it is left empty.
    bytes.resize(text.size());
    char *out = bytes.data();
    for (const QChar c : text) {
        const qint16 code = table[c.unicode()];
        if (code < 0) {
            if (missing)
                *missing = c;
            bytes.clear();
            return false;
        }
        *out++ = static_cast<char>(code);
    }
    return true;
}

// Starts as one empty line, so lineCount() is never 0 and clamp always has a line to clamp to.
TextDocument::TextDocument() : m_lines(1) {}

QByteArrayView TextDocument::lineBytes(int index) const
{
    const LineRef &line = m_lines[static_cast<size_t>(index)];
    // With the Owned bit set, position is an index into m_owned rather than an offset into m_base.
    if (line.length & Owned)
        return m_owned[line.position];
    return QByteArrayView(m_base.constData() + line.position, line.length);
}

QString TextDocument::line(int index) const
{
    return decode(lineBytes(index));
}

void TextDocument::readLine(int index, QString &text) const
{
    decode(lineBytes(index), text);
}

// The bytes of a line without copying them: an edited line's own bytes are shared, a line of
// the file refers into the file's block, which stays unchanged as long as the undo history
// that keeps these bytes (both are replaced together in setContent).
QByteArray TextDocument::sharedLineBytes(int index) const
{
    const LineRef &line = m_lines[static_cast<size_t>(index)];
    if (line.length & Owned)
        return m_owned[line.position];
    return QByteArray::fromRawData(m_base.constData() + line.position, line.length);
}

qint64 TextDocument::textSize() const
{
    // An empty document is one empty line and would otherwise count 2. Example: lines "ab" and ""
    // give (2+2)+(0+2) = 6.
    if (isEmpty())
        return 0;
    qint64 size = 0;
    for (const LineRef &line : m_lines)
        size += (line.length & LengthMask) + 2;
    return size;
}

void TextDocument::setLines(const std::vector<QString> &lines)
{
    QByteArray bytes;
    std::vector<LineSpan> spans;
    spans.reserve(lines.size());
    for (const QString &text : lines) {
        QByteArray encoded;
        // When a character has no place in the code page, the bytes come from Cp1252::encode
        // instead.
        if (!encode(text, encoded))
            encoded = Cp1252::encode(text);
        // Each span is an offset into the concatenated block; lines are stored back to back
        // without separators.
        spans.push_back({static_cast<quint32>(bytes.size()), static_cast<quint32>(encoded.size())});
        bytes += encoded;
    }
    setContent(std::move(bytes), std::move(spans));
}

void TextDocument::setContent(QByteArray bytes, std::vector<LineSpan> lines)
{
    // The undo history may refer into the old block: it goes first.
    m_undo.clear();
    m_redo.clear();
    m_utf8File = QByteArray();
    m_utf8Lines = {};
    m_baseStarts = {};
    m_base = std::move(bytes);
    m_owned.clear();
    m_freeOwned.clear();
    m_lines.clear();
    // Releases the capacity a previous, larger text left behind.
    m_lines.shrink_to_fit();
    m_lines.reserve(std::max<size_t>(1, lines.size()));
    for (const LineSpan &span : lines)
        m_lines.push_back({span.start, span.length});
    lines = {};
    // An empty span list still leaves the one empty line the class keeps.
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
    setContent({}, {});
}

void TextDocument::setUtf8Source(QByteArray file, std::vector<LineSpan> fileLines)
{
    // Records each line's start in m_base as setContent left it; utf8SourceLine searches these
    // with lower_bound, which needs them ascending.
    m_baseStarts.clear();
    m_baseStarts.reserve(m_lines.size());
    for (const LineRef &line : m_lines)
        m_baseStarts.push_back(line.position);
    // fileEncoding treats a null array as code page 1252, so an empty file is kept as an empty but
    // non-null array to still mark UTF-8.
    m_utf8File = file.isNull() ? QByteArray("", 0) : std::move(file);
    m_utf8Lines = std::move(fileLines);
}

std::optional<QByteArrayView> TextDocument::utf8SourceLine(int index) const
{
    const LineRef &line = m_lines[static_cast<size_t>(index)];
    // An edited line holds its own bytes and has no unchanged source line.
    if (m_utf8File.isNull() || (line.length & Owned))
        return std::nullopt;
    // A line still of the file refers to where the file's line starts in the block.
    const auto at = std::lower_bound(m_baseStarts.begin(), m_baseStarts.end(), line.position);
    // Only an exact start match counts; its index in m_baseStarts is the index of the line in
    // m_utf8Lines.
    if (at == m_baseStarts.end() || *at != line.position)
        return std::nullopt;
    const size_t fileLine = static_cast<size_t>(at - m_baseStarts.begin());
    if (fileLine >= m_utf8Lines.size())
        return std::nullopt;
    const LineSpan &span = m_utf8Lines[fileLine];
    return QByteArrayView(m_utf8File.constData() + span.start, span.length);
}

qint64 TextDocument::offsetOf(TextPosition position) const
{
    position = clamp(position);
    // Each earlier line adds its length plus one for its break. Example: lines "ab" and "cde",
    // position {1,2} gives 2 + (2+1) = 5.
    qint64 offset = position.column;
    for (int l = 0; l < position.line; ++l)
        offset += lineLength(l) + 1;
    return offset;
}

TextPosition TextDocument::positionOfOffset(qint64 offset) const
{
    // Negative offsets go to the start; offsets past the text end at endPosition().
    offset = std::max<qint64>(0, offset);
    for (int l = 0; l < lineCount(); ++l) {
        if (offset <= lineLength(l))
            return {l, static_cast<int>(offset)};
        // Example: offset 5 with lines "ab", "cde": 5 > 2, so 5-3 = 2 remains, and 2 <= 3 gives
        // {1,2}.
        offset -= lineLength(l) + 1;
    }
    return endPosition();
}

TextPosition TextDocument::clamp(TextPosition position) const
{
    position.line = std::clamp(position.line, 0, lineCount() - 1);
    position.column = std::clamp(position.column, 0, lineLength(position.line));
    return position;
}

TextPosition TextDocument::endPosition() const
{
    return {lineCount() - 1, lineLength(lineCount() - 1)};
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

void TextDocument::collapseSelection(bool toEnd)
{
    // With toEnd the caret goes to the later end of the selection, otherwise to the earlier; the
    // anchor follows, so nothing stays selected.
    setCaret(toEnd ? selectionEnd() : selectionStart());
}

QString TextDocument::selectedText() const
{
    return textInRange(selectionStart(), selectionEnd());
}

QByteArray TextDocument::bytesInRange(TextPosition from, TextPosition to) const
{
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    // Within one line the bytes are a plain slice; across lines the pieces are joined with "\n".
    if (from.line == to.line)
        return lineBytes(from.line).sliced(from.column, to.column - from.column).toByteArray();
    QByteArray text = lineBytes(from.line).sliced(from.column).toByteArray();
    for (int i = from.line + 1; i < to.line; ++i) {
        text += '\n';
        text += lineBytes(i);
    }
    text += '\n';
    text += lineBytes(to.line).first(to.column);
    return text;
}

QString TextDocument::textInRange(TextPosition from, TextPosition to) const
{
    return decode(bytesInRange(from, to));
}

bool TextDocument::canHold(const QString &text)
{
    QByteArray bytes;
    return encodeOrRefuse(text, bytes);
}

bool TextDocument::encodeOrRefuse(const QString &text, QByteArray &bytes)
{
    QChar missing;
    if (encode(text, bytes, &missing))
        return true;
    // The message names the character and its code as four hex digits.
    m_errorText = QCoreApplication::translate("TextDocument",
                                              "Das Zeichen \"%1\" (U+%2) gibt es in Codepage 1252 nicht; "
                                              "NC-Programme können es nicht enthalten.")
                      .arg(missing)
                      .arg(missing.unicode(), 4, 16, QLatin1Char('0'));
    return false;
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
    const qint64 tail = lineLength(to.line) - to.column;
    qint64 longest = 0;
    qsizetype partStart = 0;
    for (;;) {
        const qsizetype partEnd = text.indexOf(QLatin1Char('\n'), partStart);
        qint64 length = (partEnd < 0 ? text.size() : partEnd) - partStart;
        // The first part is joined to the text before `from`; a text without breaks is one part
        // and gets both this and the tail.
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
    // An empty insert into an empty range succeeds without recording an undo step or setting the
    // modified flag.
    if (from == to && text.isEmpty())
        return true;
    QByteArray bytes;
    // Both checks run before any line changes, so a refused edit leaves text and history as they
    // were.
    if (!encodeOrRefuse(text, bytes) || !fitsLimits(from, to, text))
        return false;
    return replaceBytes(from, to, bytes);
}

bool TextDocument::replaceBytes(TextPosition from, TextPosition to, const QByteArray &text)
{
    // The removed bytes are read before applyReplace overwrites them; undo puts them back.
    Edit edit{from, {}, bytesInRange(from, to), text};
    edit.insertedEnd = applyReplace(from, to, text);
    setCaret(edit.insertedEnd);
    record(std::move(edit));
    m_modified = true;
    return true;
}

bool TextDocument::replaceLine(int index, const QString &text)
{
    // The QString size equals the byte count, one byte per character, so the limit can be checked
    // before encoding.
    if (text.size() > MaxLineLength) {
        m_errorText = QCoreApplication::translate(
                          "TextDocument", "Eine Zeile im Editor darf höchstens %L1 Zeichen lang sein.")
                          .arg(MaxLineLength);
        return false;
    }
    QByteArray bytes;
    if (!encodeOrRefuse(text, bytes))
        return false;
    LineRef &line = m_lines[static_cast<size_t>(index)];
    // The Edit spans the whole line, so undo and redo take the whole-line path in applyReplace;
    // sharedLineBytes avoids copying the old bytes.
    Edit edit{{index, 0}, {index, static_cast<int>(bytes.size())}, sharedLineBytes(index), bytes};
    setLineBytes(line, std::move(bytes));
    // The new line may be shorter than before, leaving caret or anchor behind its end.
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

TextDocument::LineRef TextDocument::ownedLine(QByteArray bytes)
{
    // The returned length carries the Owned bit; a slot freed by releaseLine is reused before
    // m_owned grows.
    const quint32 length = static_cast<quint32>(bytes.size()) | Owned;
    if (!m_freeOwned.empty()) {
        const quint32 slot = m_freeOwned.back();
        m_freeOwned.pop_back();
        m_owned[slot] = std::move(bytes);
        return {slot, length};
    }
    m_owned.push_back(std::move(bytes));
    return {static_cast<quint32>(m_owned.size() - 1), length};
}

void TextDocument::setLineBytes(LineRef &line, QByteArray bytes)
{
    // An owned line keeps its slot; a line of the file gets a new slot, and its bytes in m_base
    // stay where they were.
    if (line.length & Owned) {
        line.length = static_cast<quint32>(bytes.size()) | Owned;
        m_owned[line.position] = std::move(bytes);
    } else {
        line = ownedLine(std::move(bytes));
    }
}

void TextDocument::releaseLine(const LineRef &line)
{
    if (line.length & Owned) {
        // The bytes are dropped at once and the slot index is queued for ownedLine.
        m_owned[line.position] = QByteArray();
        m_freeOwned.push_back(line.position);
    }
}

TextPosition TextDocument::applyReplace(TextPosition from, TextPosition to, const QByteArray &text)
{
    // A change within one line that adds no break rewrites just that line.
    if (from.line == to.line && !text.contains('\n')) {
        if (from.column == 0 && to.column == lineLength(from.line)) {
            // A whole line (as undo of a replace-all gives back): share the bytes.
            setLineBytes(m_lines[static_cast<size_t>(from.line)], text);
            return {from.line, static_cast<int>(text.size())};
        }
        QByteArray changed = lineBytes(from.line).toByteArray();
        changed.replace(from.column, to.column - from.column, text);
        setLineBytes(m_lines[static_cast<size_t>(from.line)], std::move(changed));
        return {from.line, from.column + static_cast<int>(text.size())};
    }
    // The tail after `to` is copied before the lines are overwritten; the prefix goes onto the
    // first part and the tail onto the last.
    const QByteArray suffix = lineBytes(to.line).sliced(to.column).toByteArray();
    QList<QByteArray> parts = text.split('\n');
    parts.front().prepend(lineBytes(from.line).first(from.column));
    // The end is taken before the tail is appended, so it points behind the inserted text.
    const TextPosition end{from.line + static_cast<int>(parts.size()) - 1,
                           static_cast<int>(parts.back().size())};
    parts.back().append(suffix);

    // Reuse the lines that are there, then insert or erase the difference.
    const int oldCount = to.line - from.line + 1;
    const int newCount = static_cast<int>(parts.size());
    const int common = std::min(oldCount, newCount);
    for (int i = 0; i < common; ++i)
        setLineBytes(m_lines[static_cast<size_t>(from.line + i)], std::move(parts[i]));
    const auto first = m_lines.begin() + from.line;
    if (newCount > oldCount) {
        std::vector<LineRef> added;
        added.reserve(static_cast<size_t>(newCount - common));
        for (int i = common; i < newCount; ++i)
            added.push_back(ownedLine(std::move(parts[i])));
        // setLineBytes never changes m_lines' size, so `first` is still valid here.
        m_lines.insert(first + common, added.begin(), added.end());
    } else if (oldCount > newCount) {
        for (auto it = first + common; it != first + oldCount; ++it)
            releaseLine(*it);
        m_lines.erase(first + common, first + oldCount);
    }
    return end;
}

void TextDocument::record(Edit edit)
{
    // Any new edit drops what could be redone.
    m_redo.clear();
    // Inside a group, the first edit opens a new EditGroup and later ones join it until the
    // outermost beginEditGroup resets m_groupOpen.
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
    const bool typing = edit.removed.isEmpty() && edit.inserted.size() == 1 && edit.inserted != "\n";
    if (typing && m_typingOpen && !m_undo.empty() && m_undo.back().size() == 1) {
        Edit &last = m_undo.back().front();
        const bool wordAfterBlank = !QChar(edit.inserted.front()).isSpace() && !last.inserted.isEmpty() &&
                                    QChar(last.inserted.back()).isSpace();
        // Joins only onto a pure insert without a break that ends exactly where this one starts.
        if (last.removed.isEmpty() && last.insertedEnd == edit.from && !last.inserted.contains('\n') &&
            !wordAfterBlank) {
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
    // Nested groups count depth; only the outermost begin starts a new step, and endEditGroup only
    // counts down.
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
    // Edits of a group undo in reverse order, each putting its removed bytes back over the range
    // it inserted, and select what was restored.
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
        // Redo goes forward, finding the range to replace from the removed bytes with EndOfInsert.
        applyReplace(edit.from, EndOfInsert(edit.from, edit.removed), edit.inserted);
        setCaret(edit.insertedEnd);
    }
    m_undo.push_back(std::move(group));
    m_typingOpen = false;
    m_modified = true;
}
