#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <compare>
#include <optional>
#include <vector>

// A place in the text: line and character index within that line, both from 0.
struct TextPosition
{
    int line = 0;
    int column = 0;
    auto operator<=>(const TextPosition &) const = default;
};

// The text of the NC editor as a list of lines, with the caret, the selection and the undo
// history. Lines are kept as their code page 1252 bytes, one byte per character: an opened
// file stays one block in memory and each line is only its place in it (8 bytes); a line
// that is edited gets bytes of its own. So a large program takes little more than its file
// size, and every edit touches only the lines it changes. There is always at least one
// line; an empty document is one empty line.
//
// Edits that would break the limits below, or that bring characters code page 1252 cannot
// hold, are refused: they change nothing, return false and leave their reason in
// errorText().
class TextDocument
{
public:
    static constexpr int MaxLineLength = 65535;
    static constexpr int MaxLines = 64'000'000;

    // Where a line lies in a file's bytes.
    struct LineSpan
    {
        quint32 start = 0;
        quint32 length = 0;
    };

    // How the file of the text is encoded. The text itself is always held in code page 1252;
    // a file in UTF-8 is shown decoded and written back in UTF-8.
    enum class FileEncoding { Cp1252, Utf8 };

    TextDocument();

    int lineCount() const { return static_cast<int>(m_lines.size()); }
    QString line(int index) const;
    // The same into `text`, whose buffer is reused: for passes over many lines.
    void readLine(int index, QString &text) const;
    QByteArrayView lineBytes(int index) const;
    int lineLength(int index) const
    {
        return static_cast<int>(m_lines[static_cast<size_t>(index)].length & LengthMask);
    }
    bool isEmpty() const { return m_lines.size() == 1 && lineLength(0) == 0; }
    // For every line its characters plus 2 (the Cr Lf it is stored with); 0 when empty.
    qint64 textSize() const;

    // Replaces the whole text; forgets the undo history. setContent keeps `bytes` as they
    // are and takes each line from the place `lines` gives (a file below 4 GB).
    void setLines(const std::vector<QString> &lines);
    void setContent(QByteArray bytes, std::vector<LineSpan> lines);
    void clear();

    // After setContent: the text came from a UTF-8 file, `file` its bytes (a byte order mark
    // left out) and `fileLines` the places of its lines, one for each line of the content.
    // Lines that are not edited are written back as these bytes, unchanged.
    void setUtf8Source(QByteArray file, std::vector<LineSpan> fileLines);
    FileEncoding fileEncoding() const
    {
        return m_utf8File.isNull() ? FileEncoding::Cp1252 : FileEncoding::Utf8;
    }
    // The bytes line `index` had in its UTF-8 file, when it is that line still, unedited;
    // an empty optional for an edited or new line, or a text not from a UTF-8 file.
    std::optional<QByteArrayView> utf8SourceLine(int index) const;

    // Caret and selection. The anchor is the other end of the selection; both are kept on
    // valid positions.
    TextPosition caret() const { return m_caret; }
    TextPosition anchor() const { return m_anchor; }
    void setCaret(TextPosition position, bool keepAnchor = false);
    void select(TextPosition from, TextPosition to); // anchor at from, caret at to
    void selectAll();
    bool hasSelection() const { return m_caret != m_anchor; }
    TextPosition selectionStart() const { return std::min(m_caret, m_anchor); }
    TextPosition selectionEnd() const { return std::max(m_caret, m_anchor); }
    void collapseSelection(bool toEnd);
    // The selected text, lines separated by "\n".
    QString selectedText() const;

    // The place of a position in the whole text, a line break counting as one character,
    // and back (clamped). Both walk the lines: for screen readers, not for every key.
    qint64 offsetOf(TextPosition position) const;
    TextPosition positionOfOffset(qint64 offset) const;

    TextPosition clamp(TextPosition position) const;
    TextPosition endPosition() const;
    QString textInRange(TextPosition from, TextPosition to) const;

    // Replaces the text between from and to (in any order) by text ("\n" separates lines)
    // and puts the caret, without selection, behind the inserted text.
    bool replaceRange(TextPosition from, TextPosition to, const QString &text);
    // Replaces the whole text of one line by `text` (without line breaks), keeping the caret
    // on a valid position. Cheaper than replaceRange for edits of many single lines.
    bool replaceLine(int index, const QString &text);
    // Replaces the selection (or inserts at the caret).
    bool insertText(const QString &text);
    // Whether replaceRange would keep the limits; sets errorText() when not.
    bool fitsLimits(TextPosition from, TextPosition to, const QString &text);
    // Whether every character of `text` has a place in code page 1252; sets errorText()
    // when not.
    bool canHold(const QString &text);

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

    // Code page 1252 both ways, one byte per character. encode fails on the first character
    // the code page lacks and returns it in `missing`.
    static QString decode(QByteArrayView bytes);
    static void decode(QByteArrayView bytes, QString &text);
    static bool encode(const QString &text, QByteArray &bytes, QChar *missing = nullptr);

private:
    // A line: its place in m_base, or (Owned set) the index of its bytes in m_owned.
    struct LineRef
    {
        quint32 position = 0;
        quint32 length = 0;
    };
    static constexpr quint32 Owned = 0x8000'0000u;
    static constexpr quint32 LengthMask = 0x7fff'ffffu;

    struct Edit
    {
        TextPosition from;
        TextPosition insertedEnd;
        QByteArray removed;
        QByteArray inserted;
    };
    using EditGroup = std::vector<Edit>;

    bool encodeOrRefuse(const QString &text, QByteArray &bytes);
    QByteArray bytesInRange(TextPosition from, TextPosition to) const;
    QByteArray sharedLineBytes(int index) const;
    void setLineBytes(LineRef &line, QByteArray bytes);
    LineRef ownedLine(QByteArray bytes);
    void releaseLine(const LineRef &line);
    TextPosition applyReplace(TextPosition from, TextPosition to, const QByteArray &text);
    bool replaceBytes(TextPosition from, TextPosition to, const QByteArray &text);
    void record(Edit edit);

    QByteArray m_base;
    // A UTF-8 file's own bytes and the place of each of its lines; m_baseStarts holds where
    // the same line starts in m_base, ascending, to find a line that is still the file's.
    QByteArray m_utf8File;
    std::vector<LineSpan> m_utf8Lines;
    std::vector<quint32> m_baseStarts;
    std::vector<LineRef> m_lines;
    std::vector<QByteArray> m_owned;
    std::vector<quint32> m_freeOwned;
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
