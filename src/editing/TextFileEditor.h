#pragma once

#include "editing/TextDocument.h"
#include "editing/TextSearch.h"

#include <QAbstractScrollArea>
#include <QColor>

// The three background colours of the editor's states.
namespace EditorColors {
inline const QColor BtnFace(240, 240, 240); // closed, or open read-only
inline const QColor InfoBk(255, 255, 225);  // open and editable
inline const QColor Silver(192, 192, 192);  // at start, before the first open or close
inline const QColor Navy(0, 0, 128);        // the text
} // namespace EditorColors

class LineNumberArea;

// The NC program editor of the main window: one program file, shown read-only or editable,
// in a fixed-pitch font with optional rules under the lines and line numbers. It keeps the
// text as lines (TextDocument), so a program of many megabytes opens in a fraction of a
// second and takes a few times its file size in memory.
//
// LoadFile and SaveFile report a failure through the application's error report
// (ShowApplicationError) and return false; the caller ends its command there.
class TextFileEditor : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TextFileEditor(QWidget *parent = nullptr);
    ~TextFileEditor() override;

    // Shows the file's lines (code page 1252; Cr Lf, Lf or Cr end a line). A file beyond the
    // limits or one that cannot be read is refused: the editor is then closed.
    bool LoadFile(const QString &path);
    // Writes the text with Cr Lf after every line, an empty last line left out, with the
    // backup rule of MakeBackup. An empty path, or a closed editor, writes nothing.
    bool SaveFile(const QString &path);

    // Whether the text differs from the file it was loaded from or last saved to: set by every
    // edit, cleared by loading, saving and closing. modificationChanged tells each change.
    bool isModified() const { return m_document.isModified(); }

    QString FileName() const { return m_fileName; }
    bool IsOpen() const { return m_isOpen; }
    void setIsOpen(bool open); // closing drops the text, nothing is saved

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);

    bool ShowRules() const { return m_showRules; }
    void setShowRules(bool show);
    bool ShowLineNumbers() const { return m_showLineNumbers; }
    void setShowLineNumbers(bool show);
    bool MakeBackup() const { return m_makeBackup; }
    void setMakeBackup(bool make) { m_makeBackup = make; }
    QString BackupExt() const { return m_backupExt; }
    void setBackupExt(const QString &ext) { m_backupExt = ext; }

    // The selection as plain text, lines separated by Cr Lf; nothing without a selection.
    void CopySelectionToClipboard();
    // The clipboard's plain text replaces the selection; nothing while read-only or closed.
    void PasteClipboard();

    // Find and replace (see TextSearch.h); the view follows the selection. A read-only or
    // closed editor is never changed: ReplaceText then returns -1.
    bool SearchText(const QString &text, const SearchOptions &options);
    int ReplaceText(const QString &search, const QString &replacement, const SearchOptions &options);
    bool SelectionExists() const { return m_document.SelectionExists(); }
    void CollapseSelection(bool toEnd);
    qint64 TextSize() const { return m_document.TextSize(); }

    const TextDocument &document() const { return m_document; }
    // Selects a range and scrolls it into view (used by tests and by find).
    void select(TextPosition from, TextPosition to);

    // Painting of the line number column (called by it).
    void paintLineNumbers(QPaintEvent *event);
    int lineNumberWidth() const;

signals:
    void modificationChanged(bool modified);

protected:
    // Tab belongs to the text: it never moves the focus; Ctrl+Tab does (keyPressEvent).
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool handleNavigation(QKeyEvent *event);
    bool handleEditing(QKeyEvent *event);
    bool editable() const { return m_isOpen && !m_readOnly; }
    void edit(const std::function<bool()> &change);
    void moveCaret(TextPosition position, bool keepAnchor, bool keepPreferredColumn = false);
    TextPosition positionAt(const QPoint &viewportPoint) const;
    int visualColumn(int line, int column) const;
    int columnForVisual(int line, int visual) const;
    TextPosition wordLeft(TextPosition position) const;
    TextPosition wordRight(TextPosition position) const;
    void ensureCaretVisible();
    void updateScrollBars();
    void updateLineNumberArea();
    void documentReplaced();
    void reportModification(); // emits modificationChanged when the flag has changed
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;

    TextDocument m_document;
    LineNumberArea *m_lineNumbers;
    QString m_fileName;
    QString m_backupExt = QStringLiteral("BAK");
    QColor m_color = EditorColors::Silver;
    bool m_isOpen = false;
    bool m_readOnly = true;
    bool m_showRules = true;
    bool m_showLineNumbers = false;
    bool m_makeBackup = false;
    bool m_overwrite = false;
    bool m_reportedModified = false; // the flag as last told by modificationChanged
    int m_preferredVisual = -1;      // column kept while moving up and down
    int m_longestVisual = 0;         // widest line seen since the last load, for the scroll bar
};
