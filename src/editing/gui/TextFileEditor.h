#pragma once

#include "editing/TextDocument.h"
#include "editing/TextSearch.h"
#include "versions/VersionKeeping.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <unordered_map>

class QMenu;
class QTextLayout;
struct RenumberLayout;

// The three background colours of the editor's states.
namespace EditorColors {
inline const QColor BtnFace(240, 240, 240); // closed, or open read-only
inline const QColor InfoBk(255, 255, 225);  // open and editable
inline const QColor Silver(192, 192, 192);  // at start, before the first open or close
inline const QColor Navy(0, 0, 128);        // the text
} // namespace EditorColors

class LineNumberArea;

// The NC program editor of the main window: one program file, shown read-only or editable,
// in a fixed-pitch font with optional rules under the lines, line numbers and NC
// highlighting. It keeps the text as lines (TextDocument), so a program of many megabytes
// opens in a fraction of a second and takes little more than its file size in memory.
//
// Only the lines on screen are laid out: each gets a QTextLayout (cached until the text, the
// font or the colours change) that paints it and gives the caret, the selection and the
// mouse positions, so all of them agree with the drawn glyphs for any font and scale.
// Typing follows Qt's own text widgets: input method events (dead keys, compose, IME),
// printable text whatever the modifiers (AltGr), shortcuts only for keys without text.
//
// loadFile and saveFile report a failure through the application's error report
// (showApplicationError) and return false; the caller ends its command there.
class TextFileEditor : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TextFileEditor(QWidget *parent = nullptr);
    ~TextFileEditor() override;

    // Shows the file's lines (code page 1252; Cr Lf, Lf or Cr end a line). A file beyond the
    // limits or one that cannot be read is refused: the editor is then closed.
    bool loadFile(const QString &path);
    // Writes the text with Cr Lf after every line, an empty last line left out, with the
    // backup rule of makeBackup. An empty path, or a closed editor, writes nothing.
    bool saveFile(const QString &path, const VersionKeeping &keeping = {});

    // Whether the text differs from the file it was loaded from or last saved to: set by every
    // edit, cleared by loading, saving and closing. modificationChanged tells each change.
    bool isModified() const { return m_document.isModified(); }

    QString fileName() const { return m_fileName; }
    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool open); // closing drops the text, nothing is saved

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    bool showRules() const { return m_showRules; }
    void setShowRules(bool show);
    bool showLineNumbers() const { return m_showLineNumbers; }
    void setShowLineNumbers(bool show);
    bool makeBackup() const { return m_makeBackup; }
    void setMakeBackup(bool make) { m_makeBackup = make; }
    QString backupExt() const { return m_backupExt; }
    void setBackupExt(const QString &ext) { m_backupExt = ext; }

    // The selection as plain text, lines separated by Cr Lf; nothing without a selection.
    void copySelectionToClipboard();
    // The clipboard's plain text replaces the selection; nothing while read-only or closed.
    void pasteClipboard();

    // Find and replace (see TextSearch.h); the view follows the selection. A read-only or
    // closed editor is never changed: replaceText then returns -1.
    bool searchText(const QString &text, const SearchOptions &options);
    int replaceText(const QString &search, const QString &replacement, const SearchOptions &options);
    bool hasSelection() const { return m_document.hasSelection(); }
    // Renews the block numbers of the text (renumberDocument) as one edit that Undo takes back
    // whole. Nothing happens while read-only or closed; returns whether the text changed.
    bool renumber(const RenumberLayout &layout);
    void collapseSelection(bool toEnd);
    qint64 textSize() const { return m_document.textSize(); }

    const TextDocument &document() const { return m_document; }
    // Selects a range and scrolls it into view (used by tests and by find).
    void select(TextPosition from, TextPosition to);
    // Puts the caret at the start of `line` (from 0) and scrolls it into view.
    void setCaretLine(int line);

    bool canUndo() const { return editable() && m_document.canUndo(); }
    bool canRedo() const { return editable() && m_document.canRedo(); }
    bool highlighting() const { return m_highlighting; }
    void setHighlighting(bool on);
    // Font size steps of Ctrl+wheel and Ctrl+Plus/Minus; 0 is the normal size.
    int zoomSteps() const { return m_zoomSteps; }
    void setZoomSteps(int steps);

    // Geometry in viewport coordinates, from the layout the line is painted with: the caret
    // rectangle in front of `position` and the text position nearest to a point.
    QRectF caretRectAt(TextPosition position) const;
    TextPosition positionAt(const QPoint &viewportPoint) const;

    // The menu of the right mouse button; the caller owns it.
    QMenu *createContextMenu();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Painting of the line number column (called by it).
    void paintLineNumbers(QPaintEvent *event);
    int lineNumberWidth() const;

public slots:
    void undo();
    void redo();
    void cut();
    void deleteSelection();
    void selectAll();
    void zoomIn() { setZoomSteps(m_zoomSteps + 1); }
    void zoomOut() { setZoomSteps(m_zoomSteps - 1); }
    // Asks for a line number ("Gehe zu Zeile") and puts the caret at the start of that line.
    void goToLine();

signals:
    void modificationChanged(bool modified);
    // setReadOnly changed the state.
    void readOnlyChanged(bool readOnly);
    void undoAvailable(bool available);
    // Why typed or pasted text was refused (a character code page 1252 lacks, a limit).
    void statusText(const QString &text);
    void redoAvailable(bool available);
    // The caret went to another line (moved, or the text changed under it); lines from 0.
    void caretLineChanged(int line);
    // The text changed: an edit, undo, redo, a replacement, another file or none.
    void contentChanged();

protected:
    // Tab belongs to the text: it never moves the focus; Ctrl+Tab does (keyPressEvent).
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class SelectionUnit { Character, Word, Line };

    bool handleShortcut(QKeyEvent *event);
    bool handleNavigation(QKeyEvent *event);
    bool handleEditing(QKeyEvent *event);
    void typeText(const QString &text);
    void showStatusText(const QString &text);
    void notifyAccessibility(bool textChanged);
    bool editable() const { return m_isOpen && !m_readOnly; }
    void edit(const std::function<bool()> &change);
    void moveCaret(TextPosition position, bool keepAnchor, bool keepPreferredColumn = false);
    int visualColumn(int line, int column) const;
    TextPosition wordLeft(TextPosition position) const;
    TextPosition wordRight(TextPosition position) const;
    void selectUnitsBetween(TextPosition anchor, TextPosition to);
    void autoScroll();
    QTextLayout *layoutFor(int line) const;
    void textChanged();
    void fontChanged();
    void restartBlink();
    void updateInputMethodState();
    qreal caretX(TextPosition position) const; // from the start of the line
    qreal columnWidth() const;
    void ensureCaretVisible();
    void updateScrollBars();
    void updateLineNumberArea();
    void documentReplaced();
    void reportModification(); // emits modificationChanged when the flag has changed
    void reportCaretLine();    // emits caretLineChanged when the caret's line has changed
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;
    int textLeft() const; // x of the line starts in the viewport, after horizontal scrolling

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
    int m_reportedCaretLine = -1;    // the line as last told by caretLineChanged
    bool m_highlighting = true;
    int m_zoomSteps = 0;
    int m_basePointSize = 10;
    qreal m_preferredX = -1;  // caret x kept while moving up and down
    int m_longestVisual = 0;  // widest line seen since the last load, in columns
    qreal m_widestLayout = 0; // widest laid-out line in pixels, for the scroll bar
    // Input method composition shown at the caret, not yet part of the text.
    QString m_preedit;
    int m_preeditCursor = 0;
    // Caret blinking.
    QTimer m_blinkTimer;
    bool m_caretShown = true;
    // Mouse selection: the unit of a double or triple click, the unit first picked, the
    // time and place of the last double click (for the triple click) and the timer that
    // scrolls while the mouse drags beyond the edges.
    SelectionUnit m_selectionUnit = SelectionUnit::Character;
    TextPosition m_unitAnchorStart;
    TextPosition m_unitAnchorEnd;
    QElapsedTimer m_lastDoubleClick;
    QPoint m_lastDoubleClickPoint;
    QTimer m_scrollTimer;
    QPoint m_dragPoint;
    bool m_dragging = false;
    bool m_lastUndo = false;
    bool m_lastRedo = false;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> m_layouts;
};
