/*
 * Paints and edits one NC program held in m_document, drawing each line from a cached QTextLayout
 * with optional token colours, a line number column, rules, selection and a blinking caret. Every
 * text change goes through edit(), which runs the document change and then updates the widest-line
 * measure, scroll bars, signals, accessibility and the input method. Loading, closing and
 * replace-all reset the view through documentReplaced. Keys pass event() first, where
 * ShortcutOverride claims the editor's own keys from the window; keyPressEvent then tries Tab,
 * typed text, shortcuts, navigation and editing in that order. The mouse selects by character,
 * word or line, scrolling on while dragging past an edge.
 */
#include "editing/gui/TextFileEditor.h"

#include "editing/NcHighlighter.h"
#include "editing/ProgramFile.h"
#include "editing/Renumbering.h"
#include "editing/gui/TextFileEditorAccessible.h"
#include "library/ApplicationError.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QToolTip>

namespace {

// Tab stops every eight columns, both in visualColumn and in the layouts' tab stop distance, so
// the two measures agree.
constexpr int TabWidth = 8;
constexpr int TextMargin = 3; // pixels between the left edge and the first character
// Zoom steps are point offsets from the base font size; setZoomSteps clamps them into this range.
constexpr int MinZoom = -6;
constexpr int MaxZoom = 20;

// "\r\n" is replaced before a lone "\r"; in the other order each Windows line end would become two
// breaks. Example: "a\r\nb\rc" becomes "a\nb\nc".
QString NormalizedLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Whether a key event is text to insert: printable text without a modifier, with Shift, with
// AltGr (reported as no modifier or as the group switch on X11 and Wayland) and with Ctrl+Alt
// where the system gives AltGr that way (Windows). Ctrl alone is a command, and Alt alone
// belongs to the menu: Alt+B opens "Bearbeiten" as in every other program, it types no "b".
bool IsTextInput(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // A format character such as a zero-width joiner counts as text whatever modifiers are held,
    // before they are looked at.
    if (c.category() == QChar::Other_Format)
        return true;
    // Keypad, group switch and Shift never decide. What remains must hold both Ctrl and Alt or
    // neither, and no Meta. So Ctrl+Alt with a printable text is typed, while Ctrl+C or Alt+B is
    // not.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier | Qt::ShiftModifier);
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (control != alt || (modifiers & Qt::MetaModifier))
        return false;
    // Besides printable characters, a tab, private-use characters and a complete surrogate pair
    // (one character outside the basic plane) are typed.
    return c.isPrint() || c == QLatin1Char('\t') || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Ctrl+Y and Ctrl+Shift+Z count as redo on every platform, in addition to whatever the platform's
// own redo key is.
bool IsRedo(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->matches(QKeySequence::Redo) ||
           (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
           (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool IsZoomIn(const QKeyEvent *event)
{
    // Only the presence of Ctrl is tested, so Ctrl+Shift with + or = zooms in as well.
    return (event->modifiers() & Qt::ControlModifier) &&
           (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal);
}

bool IsZoomOut(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Minus;
}

bool IsGoToLine(const QKeyEvent *event)
{
    // Exactly Ctrl+G: with Shift or Alt added the key is not "Gehe zu Zeile".
    return event->key() == Qt::Key_G && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The colours of the NC highlighting: dark enough to read on all three backgrounds (light
// grey, pale yellow, silver), apart from each other and from the navy of plain text.
QColor TokenColor(NcTokenKind kind)
{
    switch (kind) {
    case NcTokenKind::BlockNumber:
        return QColor(110, 110, 110);
    case NcTokenKind::Address:
        return QColor(0, 0, 205);
    case NcTokenKind::Value:
        return QColor(0, 0, 0);
    case NcTokenKind::Comment:
        return QColor(0, 112, 0);
    case NcTokenKind::PercentLine:
        return QColor(128, 0, 128);
    case NcTokenKind::ProgramNumber:
        return QColor(150, 60, 0);
    case NcTokenKind::ProgramEnd:
        return QColor(190, 0, 0);
    }
    // A kind not listed above is drawn in the navy of plain text.
    return EditorColors::Navy;
}

} // namespace

// The column of line numbers at the left of the text.
class LineNumberArea : public QWidget
{
public:
    // Painting is left to the editor, which knows the scroll position, font and line height.
    explicit LineNumberArea(TextFileEditor *editor) : QWidget(editor), m_editor(editor) {}

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintLineNumbers(event); }

private:
    TextFileEditor *m_editor;
};

TextFileEditor::TextFileEditor(QWidget *parent)
    : QAbstractScrollArea(parent), m_lineNumbers(new LineNumberArea(this))
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPointSize(m_basePointSize);
    setFont(fixed);
    // The static initialiser installs the accessibility factory once per process, however many
    // editors are created; the comma expression only gives the static a value.
    static const bool accessible = (QAccessible::installFactory(&TextFileEditorAccessible::create), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // No automatic fill: paintEvent fills the exposed area with m_color itself.
    viewport()->setAutoFillBackground(false);
    m_lineNumbers->setVisible(false);
    // Each tick toggles the caret and repaints only its rectangle, widened by two pixels on either
    // side to cover the rounding of its fractional position.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRectAt(m_document.caret()).toAlignedRect().adjusted(-2, 0, 2, 0));
    });
    // While a drag is outside the view, autoScroll runs every 50 ms.
    m_scrollTimer.setInterval(50);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TextFileEditor::autoScroll);
    updateInputMethodState();
    updateScrollBars();
}

TextFileEditor::~TextFileEditor() = default;

// ---- files and states ----

bool TextFileEditor::loadFile(const QString &path)
{
    QString error;
    // On a failed read the editor is closed, which empties the document and the file name, and the
    // error is shown; the caller only gets false.
    if (!ProgramFile::read(path, m_document, &error)) {
        setIsOpen(false);
        showApplicationError(error);
        return false;
    }
    m_fileName = path;
    // The flag is set directly rather than through setIsOpen, so nothing clears the document just
    // read; documentReplaced then updates the input method state.
    m_isOpen = true;
    documentReplaced();
    reportModification();
    return true;
}

bool TextFileEditor::saveFile(const QString &path, const VersionKeeping &keeping)
{
    // Without a path or an open program there is nothing to write, and the call counts as a
    // success.
    if (path.isEmpty() || !m_isOpen)
        return true;
    QString error;
    if (!ProgramFile::write(path, m_document, m_makeBackup, m_backupExt, &error, keeping)) {
        showApplicationError(error);
        return false;
    }
    m_fileName = path;
    // Only a successful write clears the modified flag; after a failure the edits stay marked as
    // unsaved.
    m_document.setModified(false);
    reportModification();
    return true;
}

void TextFileEditor::setIsOpen(bool open)
{
    // Opening only sets the flag, since loadFile fills the document; closing also empties the
    // document and file name and resets the view.
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    if (!open) {
        m_document.clear();
        m_fileName.clear();
        documentReplaced();
        reportModification();
    }
    updateInputMethodState();
}

void TextFileEditor::setReadOnly(bool readOnly)
{
    const bool changed = readOnly != m_readOnly;
    m_readOnly = readOnly;
    updateInputMethodState();
    viewport()->update();
    // The signal is sent only on an actual change, while the input method state and the view are
    // updated on every call.
    if (changed)
        emit readOnlyChanged(readOnly);
}

void TextFileEditor::setColor(const QColor &color)
{
    m_color = color;
    viewport()->update();
}

void TextFileEditor::setShowRules(bool show)
{
    m_showRules = show;
    viewport()->update();
}

void TextFileEditor::setShowLineNumbers(bool show)
{
    m_showLineNumbers = show;
    m_lineNumbers->setVisible(show);
    updateLineNumberArea();
}

void TextFileEditor::reportModification()
{
    // modificationChanged is sent only when the modified flag differs from the last one reported,
    // so callers may run this after every change.
    if (m_document.isModified() == m_reportedModified)
        return;
    m_reportedModified = m_document.isModified();
    emit modificationChanged(m_reportedModified);
}

void TextFileEditor::setHighlighting(bool on)
{
    if (on == m_highlighting)
        return;
    m_highlighting = on;
    // The cached layouts carry the token colours, so they have to be built again.
    m_layouts.clear();
    viewport()->update();
}

void TextFileEditor::setZoomSteps(int steps)
{
    // Example: 25 steps are clamped to 20. The point size never goes below 4, whatever the base
    // size.
    steps = std::clamp(steps, MinZoom, MaxZoom);
    if (steps == m_zoomSteps)
        return;
    m_zoomSteps = steps;
    QFont zoomed = font();
    zoomed.setPointSize(std::max(4, m_basePointSize + steps));
    setFont(zoomed); // fontChanged follows through changeEvent
}

void TextFileEditor::updateInputMethodState()
{
    const bool wanted = editable();
    if (testAttribute(Qt::WA_InputMethodEnabled) != wanted) {
        setAttribute(Qt::WA_InputMethodEnabled, wanted);
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    // Without editing, a composition in progress is dropped, so it is no longer drawn.
    if (!wanted)
        m_preedit.clear();
}

void TextFileEditor::documentReplaced()
{
    // The longest line is measured in visual columns, with tabs expanded. This gives a horizontal
    // scroll range before any layout is built.
    m_longestVisual = 0;
    for (int l = 0; l < m_document.lineCount(); ++l)
        m_longestVisual = std::max(m_longestVisual, visualColumn(l, m_document.lineLength(l)));
    m_widestLayout = 0;
    m_preferredX = -1;
    m_preedit.clear();
    m_layouts.clear();
    // A new document is shown from its first line and column.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    updateLineNumberArea();
    updateInputMethodState();
    textChanged();
    reportCaretLine();
}

void TextFileEditor::textChanged()
{
    // Any text change may move lines, so the whole layout cache is dropped.
    m_layouts.clear();
    viewport()->update();
    emit contentChanged();
    const bool undoNow = canUndo();
    const bool redoNow = canRedo();
    // undoAvailable and redoAvailable fire only when the state changes; the assignment inside the
    // emit records the state last sent.
    if (undoNow != m_lastUndo)
        emit undoAvailable(m_lastUndo = undoNow);
    if (redoNow != m_lastRedo)
        emit redoAvailable(m_lastRedo = redoNow);
}

// ---- clipboard and search ----

void TextFileEditor::copySelectionToClipboard()
{
    if (!m_document.hasSelection())
        return;
    QString text = m_document.selectedText();
    // The document holds "\n" line ends and the clipboard gets "\r\n"; pasting turns them back
    // through NormalizedLineEnds.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QApplication::clipboard()->setText(text);
}

void TextFileEditor::pasteClipboard()
{
    if (!editable())
        return;
    const QString text = NormalizedLineEnds(QApplication::clipboard()->text());
    if (text.isEmpty())
        return;
    // Two checks are reported differently. Text the document cannot hold at all only beeps, with a
    // status note at the caret. Text that would break a limit at the selection gets an error
    // dialog.
    if (!m_document.canHold(text)) {
        QApplication::beep();
        showStatusText(m_document.errorText());
        return;
    }
    if (!m_document.fitsLimits(m_document.selectionStart(), m_document.selectionEnd(), text)) {
        showApplicationError(m_document.errorText());
        return;
    }
    // The pasted text takes the place of the selection, if there is one.
    edit([&] { return m_document.insertText(text); });
}

void TextFileEditor::cut()
{
    if (!editable() || !m_document.hasSelection())
        return;
    copySelectionToClipboard();
    deleteSelection();
}

void TextFileEditor::deleteSelection()
{
    if (m_document.hasSelection())
        edit([this] { return m_document.insertText(QString()); });
}

void TextFileEditor::selectAll()
{
    m_document.selectAll();
    viewport()->update();
    reportCaretLine();
}

void TextFileEditor::undo()
{
    if (canUndo())
        edit([this] { return m_document.undo(), true; });
}

void TextFileEditor::redo()
{
    if (canRedo())
        edit([this] { return m_document.redo(), true; });
}

void TextFileEditor::goToLine()
{
    if (!m_isOpen)
        return;
    bool ok = false;
    const int count = m_document.lineCount();
    // The dialog counts lines from 1 and allows 1 up to the line count. The caret goes to the
    // start of the chosen line, counted from 0; entering 12 gives line index 11, column 0.
    const int line = QInputDialog::getInt(this, QStringLiteral("Gehe zu Zeile"),
                                          QStringLiteral("Zeilennummer (1 bis %L1):").arg(count),
                                          m_document.caret().line + 1, 1, count, 1, &ok);
    if (ok)
        moveCaret({line - 1, 0}, false);
}

bool TextFileEditor::searchText(const QString &text, const SearchOptions &options)
{
    // The search moves the selection inside the document; the view is then scrolled to the caret
    // and repainted.
    const bool found = ::searchDocument(m_document, text, options);
    ensureCaretVisible();
    viewport()->update();
    reportCaretLine();
    return found;
}

int TextFileEditor::replaceText(const QString &search, const QString &replacement,
                                const SearchOptions &options)
{
    // Stays -1 when editing is off, since edit() then never runs the lambda.
    int result = -1;
    edit([&] {
        result = ::replaceInDocument(m_document, search, replacement, options);
        // A refusal returns false, so edit() beeps and shows the status note; the error dialog
        // below follows as well.
        return result != ReplaceRefused;
    });
    if (result == ReplaceRefused)
        showApplicationError(m_document.errorText());
    // After replacing all, the whole document counts as replaced: widths are measured again and
    // the view jumps to the top, then scrolls back to the caret.
    if (options.replaceAll)
        documentReplaced(), ensureCaretVisible();
    return result;
}

bool TextFileEditor::renumber(const RenumberLayout &layout)
{
    if (!editable())
        return false;
    bool changed = false;
    edit([&] {
        changed = renumberDocument(m_document, layout);
        return true;
    });
    if (changed) {
        // Any line may have grown: the widest one is looked for again.
        m_longestVisual = 0;
        for (int l = 0; l < m_document.lineCount(); ++l)
            m_longestVisual = std::max(m_longestVisual, visualColumn(l, m_document.lineLength(l)));
        updateScrollBars();
    }
    return changed;
}

void TextFileEditor::collapseSelection(bool toEnd)
{
    m_document.collapseSelection(toEnd);
    viewport()->update();
}

void TextFileEditor::select(TextPosition from, TextPosition to)
{
    m_document.select(from, to);
    ensureCaretVisible();
    viewport()->update();
    notifyAccessibility(false);
    reportCaretLine();
}

void TextFileEditor::setCaretLine(int line)
{
    if (!m_isOpen)
        return;
    // The line is clamped into the document: -3 gives the first line, and a number past the end
    // gives the last.
    const TextPosition start{std::clamp(line, 0, m_document.lineCount() - 1), 0};
    select(start, start);
}

void TextFileEditor::reportCaretLine()
{
    const int line = m_document.caret().line;
    // caretLineChanged is sent only when the caret reaches another line.
    if (line != m_reportedCaretLine)
        emit caretLineChanged(m_reportedCaretLine = line);
}

// ---- geometry ----

int TextFileEditor::lineHeight() const
{
    // Example: a font height of 15.2 px gives 16 + 1 = 17 px per line.
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + 1; // one pixel for the rule
}

int TextFileEditor::charWidth() const
{
    // charWidth is the rounded width of "0", used for scroll steps and the number column;
    // columnWidth keeps the fraction for text widths. Both are at least 1.
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

qreal TextFileEditor::columnWidth() const
{
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')));
}

int TextFileEditor::visibleLines() const
{
    // At least one line, even when the view is shorter than a line.
    return std::max(1, viewport()->height() / lineHeight());
}

int TextFileEditor::textLeft() const
{
    // Text starts TextMargin pixels in and moves left as the view scrolls right.
    return TextMargin - horizontalScrollBar()->value();
}

int TextFileEditor::visualColumn(int line, int column) const
{
    const QByteArrayView text = m_document.lineBytes(line);
    // In a line without tabs the visual column equals the column.
    if (!text.contains('\t'))
        return column;
    int visual = 0;
    for (int i = 0; i < column && i < text.size(); ++i)
        visual = text[i] == '\t' ? (visual / TabWidth + 1) * TabWidth : visual + 1;
    return visual;
}

QTextLayout *TextFileEditor::layoutFor(int line) const
{
    // Layouts are cached per line. With 30 visible lines, the whole cache is dropped once it holds
    // more than 30 × 3 + 16 = 106 layouts.
    const auto found = m_layouts.find(line);
    if (found != m_layouts.end())
        return found->second.get();
    // Only the lines on screen (and the caret's) are kept; a scrolled-away set is dropped.
    if (m_layouts.size() > static_cast<size_t>(visibleLines()) * 3 + 16)
        m_layouts.clear();

    const QString &text = m_document.line(line);
    auto layout = std::make_unique<QTextLayout>(text, font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tab stops eight blank widths apart, matching the count in visualColumn.
    option.setTabStopDistance(TabWidth * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (m_highlighting && !text.isEmpty()) {
        QList<QTextLayout::FormatRange> formats;
        for (const NcTokenSpan &span : NcHighlighter::spans(text)) {
            QTextLayout::FormatRange range;
            range.start = span.start;
            range.length = span.length;
            range.format.setForeground(TokenColor(span.kind));
            formats.append(range);
        }
        layout->setFormats(formats);
    }
    if (!m_preedit.isEmpty() && line == m_document.caret().line)
        layout->setPreeditArea(m_document.caret().column, m_preedit);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    // The one line gets a width far beyond any text, so the layout never wraps it.
    if (textLine.isValid())
        textLine.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout->endLayout();
    // A line wider than any measured so far widens the scroll range. The update is queued because
    // this runs from a const method, often while painting; hence the const_cast.
    if (textLine.isValid() && textLine.naturalTextWidth() > m_widestLayout) {
        auto *self = const_cast<TextFileEditor *>(this);
        self->m_widestLayout = textLine.naturalTextWidth();
        QMetaObject::invokeMethod(
            self, [self] { self->updateScrollBars(); }, Qt::QueuedConnection);
    }
    QTextLayout *result = layout.get();
    m_layouts.emplace(line, std::move(layout));
    return result;
}

qreal TextFileEditor::caretX(TextPosition position) const
{
    position = m_document.clamp(position);
    QTextLayout *layout = layoutFor(position.line);
    int cursor = position.column;
    // During a composition the caret sits inside the preedit text, m_preeditCursor characters
    // after the document caret.
    if (!m_preedit.isEmpty() && position == m_document.caret())
        cursor += m_preeditCursor;
    // A layout without a line gives x 0.
    return layout->lineCount() > 0 ? layout->lineAt(0).cursorToX(cursor) : 0;
}

QRectF TextFileEditor::caretRectAt(TextPosition position) const
{
    position = m_document.clamp(position);
    // Rows are counted from the first line shown, so a line above the view gets a negative y.
    const qreal y = (position.line - verticalScrollBar()->value()) * lineHeight();
    return QRectF(textLeft() + caretX(position), y, 2, lineHeight() - 1);
}

TextPosition TextFileEditor::positionAt(const QPoint &point) const
{
    // Points above the view count as the first row shown; points below the last line give the
    // document end.
    const int line = verticalScrollBar()->value() + std::max(0, point.y()) / lineHeight();
    if (line >= m_document.lineCount())
        return m_document.endPosition();
    QTextLayout *layout = layoutFor(line);
    if (layout->lineCount() == 0)
        return {line, 0};
    // xToCursor picks the character boundary at the x position, and clamp keeps the column inside
    // the line.
    const int column =
        layout->lineAt(0).xToCursor(point.x() - textLeft(), QTextLine::CursorBetweenCharacters);
    return m_document.clamp({line, column});
}

void TextFileEditor::updateScrollBars()
{
    const int pageLines = visibleLines();
    verticalScrollBar()->setPageStep(pageLines);
    verticalScrollBar()->setSingleStep(1);
    // The vertical value is the first line shown, so the maximum lets the last line sit at the
    // bottom. Example: 100 lines with 30 visible give 0 to 70.
    verticalScrollBar()->setRange(0, std::max(0, m_document.lineCount() - pageLines));
    // Text width is the larger of the widest laid-out line and one column past the longest visual
    // line, plus both margins. Example: 80 columns at 8 px give 648 + 6 = 654 px; in a 500 px view
    // the range is 0 to 154.
    const int textWidth =
        static_cast<int>(std::ceil(std::max(m_widestLayout, (m_longestVisual + 1) * columnWidth()))) +
        2 * TextMargin;
    const int page = std::max(1, viewport()->width());
    horizontalScrollBar()->setPageStep(page);
    horizontalScrollBar()->setSingleStep(charWidth());
    horizontalScrollBar()->setRange(0, std::max(0, textWidth - page));
}

void TextFileEditor::ensureCaretVisible()
{
    const TextPosition caret = m_document.caret();
    QScrollBar *vertical = verticalScrollBar();
    if (caret.line < vertical->value())
        vertical->setValue(caret.line);
    else if (caret.line >= vertical->value() + visibleLines())
        vertical->setValue(caret.line - visibleLines() + 1);
    const qreal x = caretX(caret);
    QScrollBar *horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // A caret left of the view scrolls it to the left edge.
    if (x + TextMargin < horizontal->value() + TextMargin)
        horizontal->setValue(static_cast<int>(std::floor(x)));
    else if (x + TextMargin + 2 > horizontal->value() + width) {
        // The range may not yet reach the caret, because width updates are queued; the maximum is
        // raised first, so setValue is not clamped.
        if (horizontal->maximum() < x + 2 * TextMargin + 2 - width)
            horizontal->setMaximum(static_cast<int>(std::ceil(x + 2 * TextMargin + 2 - width)));
        // The caret ends about a quarter width left of the right edge. Example: width 400, caret x
        // 1000: the value becomes 1000 + 3 + 2 - 400 + 100 = 705, and the caret is drawn at 3 -
        // 705 + 1000 = 298.
        horizontal->setValue(static_cast<int>(std::ceil(x + TextMargin + 2 - width + width / 4)));
    }
}

void TextFileEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateLineNumberArea();
}

void TextFileEditor::scrollContentsBy(int, int)
{
    // paintEvent draws from the scroll values, so the whole view is repainted instead of being
    // shifted, and the input method learns that the caret moved on screen.
    viewport()->update();
    m_lineNumbers->update();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TextFileEditor::fontChanged()
{
    // Line heights and widths depend on the font, so the cached layouts and the measured widest
    // line are dropped.
    m_layouts.clear();
    m_widestLayout = 0;
    updateScrollBars();
    updateLineNumberArea();
    ensureCaretVisible();
    viewport()->update();
}

void TextFileEditor::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // setFont, also called from setZoomSteps, reaches fontChanged only through this event.
    if (event->type() == QEvent::FontChange)
        fontChanged();
}

// ---- line numbers ----

int TextFileEditor::lineNumberWidth() const
{
    const int digits = static_cast<int>(QString::number(m_document.lineCount()).size());
    // At least three digits wide. Example: 12345 lines give 5 digits, so the width is 6 pixels
    // plus 5 character widths.
    return TextMargin * 2 + charWidth() * std::max(3, digits);
}

void TextFileEditor::updateLineNumberArea()
{
    const int width = m_showLineNumbers ? lineNumberWidth() : 0;
    // The viewport is pushed right by the column's width, which is 0 while line numbers are
    // hidden.
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_lineNumbers->setGeometry(area.left(), area.top(), width, viewport()->height());
    m_lineNumbers->update();
}

void TextFileEditor::paintLineNumbers(QPaintEvent *event)
{
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), EditorColors::BtnFace.darker(106));
    painter.setFont(font());
    painter.setPen(Qt::darkGray);
    const int height = lineHeight();
    const int first = verticalScrollBar()->value();
    const int width = m_lineNumbers->width() - TextMargin;
    // Numbers are shown counting from 1: the first row shows the vertical scroll value + 1.
    for (int row = 0; row * height < m_lineNumbers->height() && first + row < m_document.lineCount(); ++row)
        painter.drawText(QRect(0, row * height, width, height), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(first + row + 1));
}

// ---- painting ----

void TextFileEditor::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), m_color);
    painter.setFont(font());
    const int height = lineHeight();
    const int firstLine = verticalScrollBar()->value();
    const qreal left = textLeft();
    const TextPosition selStart = m_document.selectionStart();
    const TextPosition selEnd = m_document.selectionEnd();
    const bool selection = m_document.hasSelection();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    const QRectF clip(0, 0, viewport()->width(), viewport()->height());
    // Only rows touching the exposed rectangle are laid out and drawn.
    const int firstRow = std::max(0, event->rect().top() / height);

    for (int row = firstRow; row * height < viewport()->height() && row * height <= event->rect().bottom();
         ++row) {
        const int l = firstLine + row;
        const int top = row * height;
        if (l < m_document.lineCount()) {
            QTextLayout *layout = layoutFor(l);
            QList<QTextLayout::FormatRange> selections;
            // On lines inside the selection, the selected part becomes a format range, cut at the
            // selection's columns on its first and last lines.
            if (selection && l >= selStart.line && l <= selEnd.line) {
                const int from = l == selStart.line ? selStart.column : 0;
                const int to = l == selEnd.line ? selEnd.column : int(m_document.line(l).size());
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format.setBackground(highlight);
                range.format.setForeground(highlightText);
                if (range.length > 0)
                    selections.append(range);
                if (l < selEnd.line) // the line break belongs to the selection
                    painter.fillRect(QRectF(left + caretX({l, to}), top, columnWidth(), height - 1),
                                     highlight);
            }
            painter.setPen(EditorColors::Navy);
            layout->draw(&painter, QPointF(left, top), selections, clip);
            if (!m_preedit.isEmpty() && l == m_document.caret().line) {
                // The composition in progress is underlined, as input methods expect.
                const int at = m_document.caret().column;
                const qreal x0 = left + layout->lineAt(0).cursorToX(at);
                const qreal x1 = left + layout->lineAt(0).cursorToX(at + int(m_preedit.size()));
                painter.drawLine(QPointF(x0, top + height - 2), QPointF(x1, top + height - 2));
            }
        }
        // The rule uses the last pixel row of each line, the one added in lineHeight; rows below
        // the text get rules too.
        if (m_showRules) {
            painter.setPen(EditorColors::Silver);
            painter.drawLine(0, top + height - 1, viewport()->width(), top + height - 1);
        }
    }

    if (m_isOpen && hasFocus() && m_caretShown) {
        const TextPosition caret = m_document.caret();
        const QRectF rect = caretRectAt(caret);
        // In overwrite mode, with editing allowed and no composition, the caret is a translucent
        // block. It is as wide as the character it would replace, or one column wide at the line
        // end.
        if (m_overwrite && !m_readOnly && m_preedit.isEmpty()) {
            const int length = static_cast<int>(m_document.line(caret.line).size());
            const qreal next = caret.column < length ? caretX({caret.line, caret.column + 1}) - caretX(caret)
                                                     : columnWidth();
            painter.fillRect(QRectF(rect.x(), rect.y(), next, rect.height()), QColor(0, 0, 128, 90));
        } else {
            painter.fillRect(rect, EditorColors::Navy);
        }
    }
}

void TextFileEditor::restartBlink()
{
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    // Each phase lasts half the platform's flash time. A flash time of 0, or no focus, leaves the
    // caret shown without blinking.
    if (hasFocus() && flash > 0)
        m_blinkTimer.start(flash / 2);
    else
        m_blinkTimer.stop();
}

void TextFileEditor::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void TextFileEditor::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    m_document.breakTyping();
    viewport()->update();
}

// ---- caret movement and editing ----

void TextFileEditor::moveCaret(TextPosition position, bool keepAnchor, bool keepPreferredColumn)
{
    m_document.setCaret(position, keepAnchor);
    m_document.breakTyping();
    // Only the vertical moves pass keepPreferredColumn, so a run of Up or Down presses keeps the x
    // position it started from, even across shorter lines.
    if (!keepPreferredColumn)
        m_preferredX = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    notifyAccessibility(false);
    reportCaretLine();
    // After each move the input method gets the new position, selection and surrounding text.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition |
                                               Qt::ImAnchorPosition | Qt::ImSurroundingText |
                                               Qt::ImCurrentSelection);
}

// Word movement as in Qt's text widgets: right goes to the start of the next word, left to
// the start of this or the previous one; a line end counts as a stop of its own.
TextPosition TextFileEditor::wordLeft(TextPosition position) const
{
    // At column 0 the stop is the end of the previous line; at the start of the document the
    // position stays.
    if (position.column == 0)
        return position.line > 0
                   ? TextPosition{position.line - 1, int(m_document.line(position.line - 1).size())}
                   : position;
    const QString &text = m_document.line(position.line);
    int column = position.column;
    // Blanks before the caret are skipped first. Then a run of non-blank delimiters, or else a run
    // of word characters, is passed back to its start.
    while (column > 0 && text.at(column - 1).isSpace())
        --column;
    if (column > 0 && isWordDelimiter(text.at(column - 1)) && !text.at(column - 1).isSpace()) {
        while (column > 0 && isWordDelimiter(text.at(column - 1)) && !text.at(column - 1).isSpace())
            --column;
        return {position.line, column};
    }
    while (column > 0 && !isWordDelimiter(text.at(column - 1)))
        --column;
    return {position.line, column};
}

TextPosition TextFileEditor::wordRight(TextPosition position) const
{
    const QString &text = m_document.line(position.line);
    // At or past the line end the next stop is the start of the next line; on the last line the
    // position stays.
    if (position.column >= text.size())
        return position.line + 1 < m_document.lineCount() ? TextPosition{position.line + 1, 0} : position;
    int column = position.column;
    // A run of word characters or of non-blank delimiters is passed, then the blanks after it, so
    // the caret lands where the next unit begins.
    if (!isWordDelimiter(text.at(column))) {
        while (column < text.size() && !isWordDelimiter(text.at(column)))
            ++column;
    } else if (!text.at(column).isSpace()) {
        while (column < text.size() && isWordDelimiter(text.at(column)) && !text.at(column).isSpace())
            ++column;
    }
    while (column < text.size() && text.at(column).isSpace())
        ++column;
    return {position.line, column};
}

bool TextFileEditor::handleNavigation(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const TextPosition caret = m_document.caret();
    const int lineLength = static_cast<int>(m_document.line(caret.line).size());
    // The target column comes from the x position saved at the first vertical move, not from the
    // column, so the caret keeps its place on screen across tabs. The line is clamped into the
    // document.
    const auto vertical = [&](int delta) {
        if (m_preferredX < 0)
            m_preferredX = caretX(caret);
        const int line = std::clamp(caret.line + delta, 0, m_document.lineCount() - 1);
        QTextLayout *layout = layoutFor(line);
        const int column = layout->lineCount() > 0
                               ? layout->lineAt(0).xToCursor(m_preferredX, QTextLine::CursorBetweenCharacters)
                               : 0;
        moveCaret({line, column}, shift, true);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        // Without Shift or Ctrl, Left over a selection only collapses it to its start, and Right
        // to its end.
        if (!shift && !control && m_document.hasSelection())
            moveCaret(m_document.selectionStart(), false);
        else if (control)
            moveCaret(wordLeft(caret), shift);
        else if (caret.column > 0)
            moveCaret({caret.line, caret.column - 1}, shift);
        else if (caret.line > 0)
            moveCaret({caret.line - 1, int(m_document.line(caret.line - 1).size())}, shift);
        return true;
    case Qt::Key_Right:
        if (!shift && !control && m_document.hasSelection())
            moveCaret(m_document.selectionEnd(), false);
        else if (control)
            moveCaret(wordRight(caret), shift);
        else if (caret.column < lineLength)
            moveCaret({caret.line, caret.column + 1}, shift);
        else if (caret.line + 1 < m_document.lineCount())
            moveCaret({caret.line + 1, 0}, shift);
        return true;
    case Qt::Key_Up:
        // Ctrl+Up and Ctrl+Down scroll by one line and leave the caret where it is.
        if (control)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else
            vertical(-1);
        return true;
    case Qt::Key_Down:
        if (control)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else
            vertical(1);
        return true;
    case Qt::Key_PageUp:
        // The view moves a page first and then the caret by the same count, so the caret keeps its
        // row on screen unless the view reaches an end.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLines());
        vertical(-visibleLines());
        return true;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLines());
        vertical(visibleLines());
        return true;
    case Qt::Key_Home:
        // With Ctrl, Home and End go to the document's start and end.
        moveCaret(control ? TextPosition{} : TextPosition{caret.line, 0}, shift);
        return true;
    case Qt::Key_End:
        moveCaret(control ? m_document.endPosition() : TextPosition{caret.line, lineLength}, shift);
        return true;
    default:
        // Other keys are left to the editing and default handling.
        return false;
    }
}

void TextFileEditor::edit(const std::function<bool()> &change)
{
    // Every text change runs through here; while editing is off, the change is never called.
    if (!editable())
        return;
    const int firstLine = m_document.selectionStart().line;
    const int oldCount = m_document.lineCount();
    // A change that returns false is refused: the document's error text is shown at the caret, and
    // nothing else is updated.
    if (!change()) {
        QApplication::beep();
        showStatusText(m_document.errorText());
        return;
    }
    // Only lines from the old selection start to the new caret are measured, so m_longestVisual
    // can grow here but never shrink; documentReplaced and renumber measure every line again.
    const int lastLine = std::max(firstLine, m_document.caret().line);
    for (int l = std::min(firstLine, m_document.lineCount() - 1); l <= lastLine && l < m_document.lineCount();
         ++l)
        m_longestVisual = std::max(m_longestVisual, visualColumn(l, m_document.lineLength(l)));
    m_preferredX = -1;
    updateScrollBars();
    // The number column can only change width when the line count changed.
    if (m_document.lineCount() != oldCount && m_showLineNumbers)
        updateLineNumberArea();
    textChanged();
    ensureCaretVisible();
    restartBlink();
    m_lineNumbers->update();
    reportModification();
    notifyAccessibility(true);
    reportCaretLine();
    // Any input method property may have changed with the text.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

void TextFileEditor::showStatusText(const QString &text)
{
    // Shown at the caret, where the operator looks while typing, and passed on.
    const QPoint at = viewport()->mapToGlobal(caretRectAt(m_document.caret()).bottomLeft().toPoint());
    QToolTip::showText(at, text, this);
    emit statusText(text);
}

void TextFileEditor::notifyAccessibility(bool textChanged)
{
    if (!QAccessible::isActive())
        return; // the offsets walk the lines: only when a screen reader listens
    if (textChanged) {
        QAccessibleValueChangeEvent changed(this, m_document.line(m_document.caret().line));
        QAccessible::updateAccessibility(&changed);
    }
    if (m_document.hasSelection()) {
        QAccessibleTextSelectionEvent selection(this, int(m_document.offsetOf(m_document.selectionStart())),
                                                int(m_document.offsetOf(m_document.selectionEnd())));
        selection.setCursorPosition(int(m_document.offsetOf(m_document.caret())));
        QAccessible::updateAccessibility(&selection);
    } else {
        QAccessibleTextCursorEvent cursor(this, int(m_document.offsetOf(m_document.caret())));
        QAccessible::updateAccessibility(&cursor);
    }
}

void TextFileEditor::typeText(const QString &text)
{
    const TextPosition caret = m_document.caret();
    edit([&] {
        // Overwrite applies only without a selection and before the line end; it replaces as many
        // characters as are typed. Otherwise the text is inserted in place of any selection.
        // Example: in "X10" with the caret at 1, typing "5" gives "X50".
        if (m_overwrite && !m_document.hasSelection() && caret.column < m_document.line(caret.line).size())
            return m_document.replaceRange(caret, {caret.line, caret.column + int(text.size())}, text);
        return m_document.insertText(text);
    });
}

// Keys that are commands whatever else the window binds to them: clipboard, undo, zoom,
// word deletion and "Gehe zu Zeile".
bool TextFileEditor::handleShortcut(QKeyEvent *event)
{
    // Each command is taken here even when it does nothing, such as Ctrl+V while editing is off,
    // so the key never reaches navigation or editing.
    if (event->matches(QKeySequence::Copy)) {
        copySelectionToClipboard();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return true;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return true;
    }
    if (IsRedo(event)) {
        redo();
        return true;
    }
    if (IsZoomIn(event)) {
        zoomIn();
        return true;
    }
    if (IsZoomOut(event)) {
        zoomOut();
        return true;
    }
    if (IsGoToLine(event)) {
        goToLine();
        return true;
    }
    const TextPosition caret = m_document.caret();
    // With a selection, word deletion removes the selection; otherwise it removes from the
    // previous word stop to the caret, which at column 0 joins the line to the one above.
    if (event->matches(QKeySequence::DeleteStartOfWord)) {
        edit([&] {
            if (m_document.hasSelection())
                return m_document.insertText(QString());
            return m_document.replaceRange(wordLeft(caret), caret, QString());
        });
        return true;
    }
    if (event->matches(QKeySequence::DeleteEndOfWord)) {
        edit([&] {
            if (m_document.hasSelection())
                return m_document.insertText(QString());
            return m_document.replaceRange(caret, wordRight(caret), QString());
        });
        return true;
    }
    return false;
}

bool TextFileEditor::handleEditing(QKeyEvent *event)
{
    const TextPosition caret = m_document.caret();
    switch (event->key()) {
    case Qt::Key_Backspace:
        edit([&] {
            if (m_document.hasSelection())
                return m_document.insertText(QString());
            // Backspace at the very start deletes nothing but reports success, so there is no
            // beep.
            if (caret == TextPosition{})
                return true;
            // At column 0 the range starts at the end of the previous line, joining the two lines.
            const TextPosition before =
                caret.column > 0 ? TextPosition{caret.line, caret.column - 1}
                                 : TextPosition{caret.line - 1, int(m_document.line(caret.line - 1).size())};
            return m_document.replaceRange(before, caret, QString());
        });
        return true;
    case Qt::Key_Delete:
        edit([&] {
            if (m_document.hasSelection())
                return m_document.insertText(QString());
            const bool atLineEnd = caret.column >= m_document.line(caret.line).size();
            // Delete at the end of the last line does nothing; at any other line end it joins the
            // next line.
            if (atLineEnd && caret.line + 1 >= m_document.lineCount())
                return true;
            const TextPosition after =
                atLineEnd ? TextPosition{caret.line + 1, 0} : TextPosition{caret.line, caret.column + 1};
            return m_document.replaceRange(caret, after, QString());
        });
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A new line starts with the blanks and tabs that begin the line above.
        const QString &text = m_document.line(m_document.selectionStart().line);
        // The indent stops at the selection start, so Enter inside the leading blanks keeps only
        // those before it. Example: "  G1" with the caret at column 1 inserts "\n" and one blank.
        qsizetype indent = 0;
        while (indent < text.size() && indent < m_document.selectionStart().column &&
               (text.at(indent) == QLatin1Char(' ') || text.at(indent) == QLatin1Char('\t')))
            ++indent;
        const QString inserted = QLatin1Char('\n') + text.left(indent);
        edit([&] { return m_document.insertText(inserted); });
        return true;
    }
    case Qt::Key_Insert:
        // Only Insert without modifiers toggles overwrite; with a modifier the key goes on to the
        // default handling.
        if (event->modifiers() == Qt::NoModifier) {
            m_overwrite = !m_overwrite;
            viewport()->update();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TextFileEditor::event(QEvent *event)
{
    // Keys the editor handles itself are not taken away by the window's shortcuts (the menu
    // binds Ctrl+C and Ctrl+V as well), and AltGr text is never a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a key press to the editor instead of
        // triggering a window shortcut. This happens only while a program is open.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ours =
            IsTextInput(key) || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::Cut) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Undo) || IsRedo(key) || IsZoomIn(key) || IsZoomOut(key) ||
            IsGoToLine(key) || key->matches(QKeySequence::DeleteStartOfWord) ||
            key->matches(QKeySequence::DeleteEndOfWord) || key->matches(QKeySequence::MoveToNextWord) ||
            key->matches(QKeySequence::MoveToPreviousWord) || key->matches(QKeySequence::SelectNextWord) ||
            key->matches(QKeySequence::SelectPreviousWord) ||
            key->matches(QKeySequence::MoveToStartOfDocument) ||
            key->matches(QKeySequence::MoveToEndOfDocument) ||
            key->matches(QKeySequence::SelectStartOfDocument) ||
            key->matches(QKeySequence::SelectEndOfDocument);
        if (ours && m_isOpen) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TextFileEditor::focusNextPrevChild(bool)
{
    // Returning false stops Tab from moving the focus through the standard path; keyPressEvent
    // moves the focus itself for Ctrl+Tab.
    return false;
}

void TextFileEditor::keyPressEvent(QKeyEvent *event)
{
    // Tab inserts a tab where the text may be edited and does nothing elsewhere; it never
    // leaves the editor, so that no Tab and Space can reach the send button. Ctrl+Tab moves
    // the focus on and Ctrl+Shift+Tab back, as in Qt's text widgets.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Shift+Tab can arrive as Backtab or as Tab with Shift; both mean backward.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (event->modifiers() & Qt::ControlModifier)
            QAbstractScrollArea::focusNextPrevChild(!back);
        else if (!back && editable())
            typeText(QStringLiteral("\t"));
        event->accept();
        return;
    }

    // While a program is open, text keys never fall through: without editing they are swallowed
    // rather than reaching shortcuts or the default handling.
    if (m_isOpen && IsTextInput(event)) {
        if (editable())
            typeText(event->text());
        return;
    }
    // Shortcuts come before navigation and editing, so Ctrl+Backspace deletes a word
    // (DeleteStartOfWord) instead of one character.
    if (handleShortcut(event))
        return;
    if (handleNavigation(event))
        return;
    if (m_isOpen && handleEditing(event))
        return;
    // Keys not handled above, including all of them while no program is open, go to the scroll
    // area.
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- input methods ----

void TextFileEditor::inputMethodEvent(QInputMethodEvent *event)
{
    if (!editable()) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    // When something is committed or replaced, the range is the selection. If the event gives a
    // replacement, the range lies on the caret line, relative to the caret and clamped into the
    // line.
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        const TextPosition caret = m_document.caret();
        const int length = static_cast<int>(m_document.line(caret.line).size());
        TextPosition from = m_document.selectionStart();
        TextPosition to = m_document.selectionEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // Example: caret at column 5, replacement start -2, length 2: columns 3 to 5 are
            // replaced by the commit text.
            from = {caret.line, std::clamp(caret.column + event->replacementStart(), 0, length)};
            to = {caret.line, std::clamp(from.column + event->replacementLength(), 0, length)};
        }
        // Line breaks from an input method end lines as typed ones do.
        const QString text = NormalizedLineEnds(commit);
        edit([&] { return m_document.replaceRange(from, to, text); });
    }
    m_preedit = event->preeditString();
    // The cursor inside the composition stays at its end unless a Cursor attribute places it.
    m_preeditCursor = static_cast<int>(m_preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(attribute.start, 0, static_cast<int>(m_preedit.size()));
    // Only the caret line's layout carries the preedit area, so only that layout is rebuilt.
    m_layouts.erase(m_document.caret().line);
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    event->accept();
}

QVariant TextFileEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const TextPosition caret = m_document.caret();
    switch (query) {
    case Qt::ImEnabled:
        return editable();
    case Qt::ImCursorRectangle:
        // Caret rectangle in widget coordinates: the viewport's offset covers the line number
        // column.
        return caretRectAt(caret).toAlignedRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return caret.column;
    case Qt::ImAnchorPosition: {
        // The input method sees only the caret line, so an anchor on another line is given as this
        // line's start or end, on the side where the anchor lies.
        const TextPosition anchor = m_document.anchor();
        return anchor.line == caret.line ? anchor.column
                                         : (anchor < caret ? 0 : int(m_document.line(caret.line).size()));
    }
    case Qt::ImSurroundingText:
        return m_document.line(caret.line);
    case Qt::ImCurrentSelection:
        return m_document.selectedText();
    case Qt::ImMaximumTextLength:
        return TextDocument::MaxLineLength;
    case Qt::ImHints:
        // No predictive text, and multi-line input so that Enter is a line break.
        return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhMultiLine);
    case Qt::ImReadOnly:
        return !editable();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- mouse ----

void TextFileEditor::selectUnitsBetween(TextPosition anchor, TextPosition to)
{
    // Extends the double- or triple-clicked unit to the one under `to`, keeping the first.
    TextPosition start = to;
    TextPosition end = to;
    if (m_selectionUnit == SelectionUnit::Word) {
        const QString &text = m_document.line(to.line);
        while (start.column > 0 && !isWordDelimiter(text.at(start.column - 1)))
            --start.column;
        while (end.column < text.size() && !isWordDelimiter(text.at(end.column)))
            ++end.column;
    } else if (m_selectionUnit == SelectionUnit::Line) {
        // A line unit ends at the next line's start, taking its line break, or at the end of the
        // last line.
        start = {to.line, 0};
        end = to.line + 1 < m_document.lineCount()
                  ? TextPosition{to.line + 1, 0}
                  : TextPosition{to.line, int(m_document.line(to.line).size())};
    }
    Q_UNUSED(anchor);
    // The first unit stays selected. Dragging before it selects from its end back to the new
    // unit's start; otherwise the selection runs from its start to the later of the two ends.
    // Example: with a double-clicked word at columns 4 to 7, dragging onto a word at 0 to 1
    // selects from 7 back to 0.
    if (start < m_unitAnchorStart)
        m_document.select(m_unitAnchorEnd, start);
    else
        m_document.select(m_unitAnchorStart, std::max(end, m_unitAnchorEnd));
    m_document.breakTyping();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    reportCaretLine();
}

void TextFileEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    // A press is the third click when it comes within the double-click interval of the last
    // double-click and less than the drag distance away from it.
    const bool triple =
        m_lastDoubleClick.isValid() && m_lastDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
        (point - m_lastDoubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    // The timer is reset, so a fourth click starts over with a character selection.
    m_lastDoubleClick.invalidate();
    m_dragging = true;
    if (triple) {
        const TextPosition at = positionAt(point);
        m_selectionUnit = SelectionUnit::Line;
        m_unitAnchorStart = {at.line, 0};
        m_unitAnchorEnd = at.line + 1 < m_document.lineCount()
                              ? TextPosition{at.line + 1, 0}
                              : TextPosition{at.line, int(m_document.line(at.line).size())};
        selectUnitsBetween(at, at);
        return;
    }
    m_selectionUnit = SelectionUnit::Character;
    moveCaret(positionAt(point), event->modifiers() & Qt::ShiftModifier);
}

void TextFileEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_dragging)
        return;
    m_dragPoint = event->position().toPoint();
    // Beyond an edge the view scrolls on while the button is held.
    if (viewport()->rect().contains(m_dragPoint))
        m_scrollTimer.stop();
    else if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
    // The drag point is clamped into the view, one pixel above the bottom, so positionAt hits a
    // shown row. Example: a height of 300 and y 350 give 299.
    const QPoint inside(std::clamp(m_dragPoint.x(), 0, viewport()->width()),
                        std::clamp(m_dragPoint.y(), 0, viewport()->height() - 1));
    if (m_selectionUnit == SelectionUnit::Character)
        moveCaret(positionAt(inside), true);
    else
        selectUnitsBetween(m_unitAnchorStart, positionAt(inside));
}

void TextFileEditor::autoScroll()
{
    // The timer stops itself once the drag has ended or the left button is no longer down, even
    // without a release event.
    if (!m_dragging || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_scrollTimer.stop();
        return;
    }
    const QRect area = viewport()->rect();
    // Each tick scrolls one step in each direction where the pointer is outside the view, then the
    // selection follows the clamped point.
    if (m_dragPoint.y() < area.top())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (m_dragPoint.y() > area.bottom())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (m_dragPoint.x() < area.left())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (m_dragPoint.x() > area.right())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const QPoint inside(std::clamp(m_dragPoint.x(), 0, area.width()),
                        std::clamp(m_dragPoint.y(), 0, area.height() - 1));
    if (m_selectionUnit == SelectionUnit::Character)
        moveCaret(positionAt(inside), true);
    else
        selectUnitsBetween(m_unitAnchorStart, positionAt(inside));
}

void TextFileEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_scrollTimer.stop();
    }
}

void TextFileEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const TextPosition at = positionAt(point);
    // The word is the run of non-delimiters around the clicked column; on a delimiter the
    // selection is empty.
    const QString &text = m_document.line(at.line);
    int from = at.column;
    int to = at.column;
    while (from > 0 && !isWordDelimiter(text.at(from - 1)))
        --from;
    while (to < text.size() && !isWordDelimiter(text.at(to)))
        ++to;
    m_selectionUnit = SelectionUnit::Word;
    m_unitAnchorStart = {at.line, from};
    m_unitAnchorEnd = {at.line, to};
    m_document.select(m_unitAnchorStart, m_unitAnchorEnd);
    m_document.breakTyping();
    // Starts the time window that mousePressEvent checks for a triple click.
    m_lastDoubleClick.start();
    m_lastDoubleClickPoint = point;
    // Dragging after a double-click extends the selection word by word through selectUnitsBetween.
    m_dragging = true;
    restartBlink();
    viewport()->update();
}

void TextFileEditor::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Any upward wheel movement zooms in one step and any downward one zooms out; the event is
        // taken, so the view does not also scroll.
        const int delta = event->angleDelta().y();
        if (delta > 0)
            zoomIn();
        else if (delta < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---- context menu ----

QMenu *TextFileEditor::createContextMenu()
{
    auto *menu = new QMenu(this);
    const bool selection = m_document.hasSelection();
    // Each entry is enabled from the state at the moment the menu opens; while the menu is closed,
    // the keys it lists are handled by handleShortcut.
    const auto add = [&](const QString &text, const QKeySequence &keys, bool enabled, auto slot) {
        QAction *action = menu->addAction(text, this, slot);
        action->setShortcut(keys);
        action->setEnabled(enabled);
        return action;
    };
    add(QStringLiteral("Rückgängig"), QKeySequence::Undo, canUndo(), &TextFileEditor::undo);
    add(QStringLiteral("Wiederherstellen"), QKeySequence(Qt::CTRL | Qt::Key_Y), canRedo(),
        &TextFileEditor::redo);
    menu->addSeparator();
    add(QStringLiteral("Ausschneiden"), QKeySequence::Cut, editable() && selection, &TextFileEditor::cut);
    add(QStringLiteral("Kopieren"), QKeySequence::Copy, selection, &TextFileEditor::copySelectionToClipboard);
    add(QStringLiteral("Einfügen"), QKeySequence::Paste,
        editable() && !QApplication::clipboard()->text().isEmpty(), &TextFileEditor::pasteClipboard);
    add(QStringLiteral("Löschen"), QKeySequence(), editable() && selection, &TextFileEditor::deleteSelection);
    menu->addSeparator();
    add(QStringLiteral("Alles markieren"), QKeySequence::SelectAll, m_isOpen && !m_document.isEmpty(),
        &TextFileEditor::selectAll);
    menu->addSeparator();
    add(QStringLiteral("Gehe zu Zeile ..."), QKeySequence(Qt::CTRL | Qt::Key_G), m_isOpen,
        &TextFileEditor::goToLine);
    return menu;
}

void TextFileEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // The menu deletes itself when closed, so each right click builds a fresh one with current
    // states.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
