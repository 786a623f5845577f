#pragma once

#include <QString>

#include <compare>
#include <vector>

// A place in the text: line and character index within that line, both from 0.
struct TextPosition
{
    int line = 0;
    int column = 0;
    auto operator<=>(const TextPosition &) const = default;
};

// The text of the NC editor as a list of lines, with the caret, the selection and the undo
// history. One QString per line keeps a large program at a few times its file size and
// makes every edit touch only the lines it changes. There is always at least one line; an
// empty document is one empty line.
//
// Edits that would break the limits below are refused: they change nothing, return false
// and leave their reason in errorText().
class TextDocument
{
public:
    static constexpr int MaxLineLength = 65535;
    static constexpr int MaxLines = 8'000'000;

    TextDocument();

    int lineCount() const { return static_cast<int>(m_lines.size()); }
    const QString &line(int index) const { return m_lines[static_cast<size_t>(index)]; }
    bool isEmpty() const { return m_lines.size() == 1 && m_lines.front().isEmpty(); }
    // For every line its characters plus 2 (the Cr Lf it is stored with); 0 when empty.
    qint64 TextSize() const;

    // Replaces the whole text (an already split file); forgets the undo history.
    void setLines(std::vector<QString> lines);
    void clear();

    // Caret and selection. The anchor is the other end of the selection; both are kept on
    // valid positions.
    TextPosition caret() const { return m_caret; }
    TextPosition anchor() const { return m_anchor; }
    void setCaret(TextPosition position, bool keepAnchor = false);
    void select(TextPosition from, TextPosition to); // anchor at from, caret at to
    void selectAll();
    bool SelectionExists() const { return m_caret != m_anchor; }
    TextPosition selectionStart() const { return std::min(m_caret, m_anchor); }
    TextPosition selectionEnd() const { return std::max(m_caret, m_anchor); }
    void CollapseSelection(bool toEnd);
    // The selected text, lines separated by "\n".
    QString selectedText() const;

    TextPosition clamp(TextPosition position) const;
    TextPosition endPosition() const;
    QString textInRange(TextPosition from, TextPosition to) const;

    // Replaces the text between from and to (in any order) by text ("\n" separates lines)
    // and puts the caret, without selection, behind the inserted text.
    bool replaceRange(TextPosition from, TextPosition to, const QString &text);
    // Replaces the whole text of one line by `text` (without line breaks), keeping the caret
    // on a valid position. Cheaper than replaceRange for edits of many single lines.
    bool replaceLine(int index, QString text);
    // Replaces the selection (or inserts at the caret).
    bool insertText(const QString &text);
    // Whether replaceRange would keep the limits; sets errorText() when not.
    bool fitsLimits(TextPosition from, TextPosition to, const QString &text);

    // Typed characters undo word by word: a character typed right behind the last one joins
    // its undo step unless it starts a new word after a blank. breakTyping ends the step
    // (the caret moved, the editor lost the focus).
    void breakTyping() { m_typingOpen = false; }

    // Edits between beginEditGroup and endEditGroup undo as one step.
    void beginEditGroup();
    void endEditGroup();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    QString errorText() const { return m_errorText; }

private:
    struct Edit
    {
        TextPosition from;
        TextPosition insertedEnd;
        QString removed;
        QString inserted;
    };
    using EditGroup = std::vector<Edit>;

    TextPosition applyReplace(TextPosition from, TextPosition to, const QString &text);
    void record(Edit edit);

    std::vector<QString> m_lines;
    TextPosition m_caret;
    TextPosition m_anchor;
    std::vector<EditGroup> m_undo;
    std::vector<EditGroup> m_redo;
    int m_groupDepth = 0;
    bool m_groupOpen = false;
    bool m_modified = false;
    bool m_typingOpen = false;
    QString m_errorText;
};
