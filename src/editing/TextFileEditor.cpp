/*
 * Implements a scroll-area text editor that paints a line-based TextDocument itself in a
 * fixed-pitch font, with a child widget painting line numbers at its left. Keys, mouse and
 * clipboard actions become either caret moves through moveCaret or document changes through edit.
 * edit refuses changes when the editor is closed or read-only and beeps when a change fails. After
 * a change it widens the horizontal range, scrolls to the caret, repaints and reports a new
 * modified state. Loading, closing and replace-all go through documentReplaced, which remeasures
 * every line and scrolls to the top. Painting, hit testing and scrolling share one mapping from
 * character columns to visual columns, with tabs expanded to multiples of TabWidth, and take their
 * origin from the two scroll bar values.
 */
#include "editing/TextFileEditor.h"

#include "editing/ProgramFile.h"
#include "library/ApplicationError.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Tab stops fall on visual columns 0, 8, 16 and so on; DisplayText, visualColumn and
// columnForVisual must agree on this width.
constexpr int TabWidth = 8;
constexpr int TextMargin = 3; // pixels between the left edge and the first character

// The line as shown: tabs expanded to the next multiple of TabWidth.
QString DisplayText(const QString &line)
{
    // Lines without tabs are returned as they are, so most lines cost no copy.
    if (!line.contains(QLatin1Char('\t')))
        return line;
    // Each tab pads up to the next stop, measured on the text built so far: "ab\tc" becomes "ab",
    // six spaces and "c".
    QString shown;
    shown.reserve(line.size() + TabWidth);
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            shown += QString(TabWidth - shown.size() % TabWidth, QLatin1Char(' '));
        else
            shown += c;
    }
    return shown;
}

QString NormalizedLineEnds(QString text)
{
    // "\r\n" is replaced first; the other order would turn every Cr Lf pair into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// The column of line numbers at the left of the text.
class LineNumberArea : public QWidget
{
public:
    // The area is a child of the editor and holds no state of its own. All of its painting goes
    // back to the editor.
    explicit LineNumberArea(TextFileEditor *editor) : QWidget(editor), m_editor(editor) {}

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintLineNumbers(event); }

private:
    TextFileEditor *m_editor;
};

// The line number area is created hidden and gets its size in updateLineNumberArea once
// setShowLineNumbers turns it on.
TextFileEditor::TextFileEditor(QWidget *parent)
    : QAbstractScrollArea(parent), m_lineNumbers(new LineNumberArea(this))
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPointSize(10);
    setFont(fixed);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent fills the whole damaged rectangle with m_color, so Qt's own background fill would
    // only be painted over.
    viewport()->setAutoFillBackground(false);
    m_lineNumbers->setVisible(false);
    updateScrollBars();
}

TextFileEditor::~TextFileEditor() = default;

// ---- files and states ----

bool TextFileEditor::LoadFile(const QString &path)
{
    std::vector<QString> lines;
    QString error;
    // On a failed read the editor is closed through setIsOpen, which drops any text already shown,
    // before the error is reported.
    if (!ProgramFile::Read(path, lines, &error)) {
        setIsOpen(false);
        ShowApplicationError(error);
        return false;
    }
    m_document.setLines(std::move(lines));
    m_fileName = path;
    // The flag is set directly because setIsOpen(true) would only set it as well. documentReplaced
    // must come before reportModification so that listeners see the new text laid out.
    m_isOpen = true;
    documentReplaced();
    reportModification();
    return true;
}

bool TextFileEditor::SaveFile(const QString &path)
{
    // An empty path or a closed editor counts as success, so a caller's save command goes on
    // without writing anything.
    if (path.isEmpty() || !m_isOpen)
        return true;
    QString error;
    if (!ProgramFile::Write(path, m_document, m_makeBackup, m_backupExt, &error)) {
        ShowApplicationError(error);
        return false;
    }
    m_fileName = path;
    // The modified flag is cleared only after Write succeeds; a failed save leaves the text marked
    // as changed.
    m_document.setModified(false);
    reportModification();
    return true;
}

void TextFileEditor::setIsOpen(bool open)
{
    // Opening only sets the flag. Only a change to closed clears the text and the file name and
    // resets the view.
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    if (!open) {
        m_document.clear();
        m_fileName.clear();
        documentReplaced();
        reportModification();
    }
}

void TextFileEditor::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    viewport()->update();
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
    // The signal is emitted only when the flag differs from the value last sent, so repeated edits
    // produce a single true.
    if (m_document.isModified() == m_reportedModified)
        return;
    m_reportedModified = m_document.isModified();
    emit modificationChanged(m_reportedModified);
}

void TextFileEditor::documentReplaced()
{
    // Every line is measured again, because the previous widest line may be gone; edit only ever
    // widens this value.
    m_longestVisual = 0;
    for (int l = 0; l < m_document.lineCount(); ++l)
        m_longestVisual =
            std::max(m_longestVisual, visualColumn(l, static_cast<int>(m_document.line(l).size())));
    m_preferredVisual = -1;
    // The scroll bars are reset before their ranges are recomputed, so a shorter text never starts
    // in the middle.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    updateLineNumberArea();
    viewport()->update();
}

// ---- clipboard and search ----

void TextFileEditor::CopySelectionToClipboard()
{
    if (!m_document.SelectionExists())
        return;
    QString text = m_document.selectedText();
    // The document separates lines with a single Lf; the clipboard receives Cr Lf, the same line
    // end SaveFile writes.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QApplication::clipboard()->setText(text);
}

void TextFileEditor::PasteClipboard()
{
    if (!editable())
        return;
    // Clipboard text may use any line-end style; after normalising, only Lf reaches insertText.
    const QString text = NormalizedLineEnds(QApplication::clipboard()->text());
    if (text.isEmpty())
        return;
    // The limit check runs before edit, so an oversized paste shows the document's error instead
    // of the plain beep that a refused change would give.
    if (!m_document.fitsLimits(m_document.selectionStart(), m_document.selectionEnd(), text)) {
        ShowApplicationError(m_document.errorText());
        return;
    }
    edit([&] { return m_document.insertText(text); });
}

bool TextFileEditor::SearchText(const QString &text, const SearchOptions &options)
{
    // The free function moves the document's selection to the match; the view then scrolls to the
    // caret.
    const bool found = ::SearchText(m_document, text, options);
    ensureCaretVisible();
    viewport()->update();
    return found;
}

int TextFileEditor::ReplaceText(const QString &search, const QString &replacement,
                                const SearchOptions &options)
{
    // If edit refuses a closed or read-only editor, the lambda never runs and -1 is returned.
    int result = -1;
    edit([&] {
        result = ::ReplaceText(m_document, search, replacement, options);
        return result != ReplaceRefused;
    });
    if (result == ReplaceRefused)
        ShowApplicationError(m_document.errorText());
    // Replace-all may change lines anywhere, so the widest line is remeasured from scratch; the
    // scroll position is reset, then the caret is brought back into view.
    if (options.replaceAll)
        documentReplaced(), ensureCaretVisible();
    return result;
}

void TextFileEditor::CollapseSelection(bool toEnd)
{
    m_document.CollapseSelection(toEnd);
    viewport()->update();
}

void TextFileEditor::select(TextPosition from, TextPosition to)
{
    m_document.select(from, to);
    ensureCaretVisible();
    viewport()->update();
}

// ---- geometry ----

int TextFileEditor::lineHeight() const
{
    // The extra pixel row is always reserved, even with rules hidden, so the layout does not shift
    // when rules are toggled.
    return fontMetrics().height() + 1; // one pixel for the rule
}

int TextFileEditor::charWidth() const
{
    // Width of the digit zero, taken as the width of every character of the fixed-pitch font. It
    // is at least 1 so that later divisions never divide by zero.
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

int TextFileEditor::visibleLines() const
{
    // Counts only whole lines, and never fewer than one, so page steps always move.
    return std::max(1, viewport()->height() / lineHeight());
}

int TextFileEditor::visualColumn(int line, int column) const
{
    const QString &text = m_document.line(line);
    if (!text.contains(QLatin1Char('\t')))
        return column;
    // Each tab jumps to the next stop. In "a\tb", column 2 is visual 8: 'a' gives 1, then the tab
    // gives (1/8+1)*8 = 8.
    int visual = 0;
    for (int i = 0; i < column && i < text.size(); ++i)
        visual = text.at(i) == QLatin1Char('\t') ? (visual / TabWidth + 1) * TabWidth : visual + 1;
    return visual;
}

// Maps a visual column to the character boundary nearest to it. Clicks past the end of the line
// land at the line's end.
int TextFileEditor::columnForVisual(int line, int visual) const
{
    const QString &text = m_document.line(line);
    if (!text.contains(QLatin1Char('\t')))
        return std::clamp(visual, 0, static_cast<int>(text.size()));
    int at = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int next = text.at(i) == QLatin1Char('\t') ? (at / TabWidth + 1) * TabWidth : at + 1;
        // A position goes before character i while it lies left of the midpoint of that
        // character's cell. For "a\tb" the tab spans 1 to 8 with midpoint (1+8+1)/2 = 5, so visual
        // 4 gives column 1 and visual 5 gives column 2.
        if (visual < (at + next + 1) / 2)
            return i;
        at = next;
    }
    return static_cast<int>(text.size());
}

TextPosition TextFileEditor::positionAt(const QPoint &point) const
{
    // Points above the viewport count as the first visible row. Rows past the last line give the
    // end of the document.
    const int line = verticalScrollBar()->value() + std::max(0, point.y()) / lineHeight();
    if (line >= m_document.lineCount())
        return m_document.endPosition();
    // Adding half a character width rounds to the nearest boundary. With width 8, x = 15 gives
    // (15-3+4)/8 = 2.
    const int visual =
        horizontalScrollBar()->value() + (point.x() - TextMargin + charWidth() / 2) / charWidth();
    return {line, columnForVisual(line, std::max(0, visual))};
}

void TextFileEditor::updateScrollBars()
{
    const int pageLines = visibleLines();
    verticalScrollBar()->setPageStep(pageLines);
    verticalScrollBar()->setSingleStep(1);
    // The vertical maximum lets the last line reach the bottom of the view, not the top.
    verticalScrollBar()->setRange(0, std::max(0, m_document.lineCount() - pageLines));
    const int pageColumns = std::max(1, (viewport()->width() - TextMargin) / charWidth());
    horizontalScrollBar()->setPageStep(pageColumns);
    horizontalScrollBar()->setSingleStep(1);
    // The extra column leaves room for the caret after the end of the widest line.
    horizontalScrollBar()->setRange(0, std::max(0, m_longestVisual + 1 - pageColumns));
}

void TextFileEditor::ensureCaretVisible()
{
    const TextPosition caret = m_document.caret();
    QScrollBar *vertical = verticalScrollBar();
    // Scrolls only as far as needed: a caret above the view becomes the top line, a caret below it
    // becomes the bottom line, and the same applies to columns.
    if (caret.line < vertical->value())
        vertical->setValue(caret.line);
    else if (caret.line >= vertical->value() + visibleLines())
        vertical->setValue(caret.line - visibleLines() + 1);
    const int visual = visualColumn(caret.line, caret.column);
    QScrollBar *horizontal = horizontalScrollBar();
    // Relies on updateScrollBars having set the page step to the number of whole columns that fit
    // in the viewport.
    const int pageColumns = horizontal->pageStep();
    if (visual < horizontal->value())
        horizontal->setValue(visual);
    else if (visual >= horizontal->value() + pageColumns)
        horizontal->setValue(visual - pageColumns + 1);
}

void TextFileEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateLineNumberArea();
}

// The offsets are ignored because painting reads the scroll bar values directly. The whole
// viewport and the number column are redrawn.
void TextFileEditor::scrollContentsBy(int, int)
{
    viewport()->update();
    m_lineNumbers->update();
}

// ---- line numbers ----

int TextFileEditor::lineNumberWidth() const
{
    // Room for at least three digits, plus a margin on each side. 12345 lines gives 6 + 5
    // character widths.
    const int digits = static_cast<int>(QString::number(m_document.lineCount()).size());
    return TextMargin * 2 + charWidth() * std::max(3, digits);
}

void TextFileEditor::updateLineNumberArea()
{
    const int width = m_showLineNumbers ? lineNumberWidth() : 0;
    // The viewport margin takes the column's width from the text area; the column is then placed
    // in that space at the same height as the viewport.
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
    // Stops at the bottom of the widget or after the last line. The numbers shown start from 1.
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
    const QFontMetrics metrics = fontMetrics();
    const int height = lineHeight();
    const int width = charWidth();
    const int firstLine = verticalScrollBar()->value();
    const int firstColumn = horizontalScrollBar()->value();
    // Two extra columns cover a partly visible character at the right edge, plus rounding.
    const int columns = viewport()->width() / width + 2;
    const TextPosition selStart = m_document.selectionStart();
    const TextPosition selEnd = m_document.selectionEnd();
    const bool selection = m_document.SelectionExists();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::HighlightedText);

    for (int row = 0; row * height < viewport()->height(); ++row) {
        const int l = firstLine + row;
        const int top = row * height;
        if (l < m_document.lineCount()) {
            const QString shown = DisplayText(m_document.line(l));
            // The slice starts at the first scrolled column of the tab-expanded text, so
            // horizontal scrolling moves by visual columns.
            const QString slice = shown.mid(firstColumn, columns);
            const int baseline = top + metrics.ascent();
            painter.setPen(EditorColors::Navy);
            painter.drawText(TextMargin, baseline, slice);
            if (selection && l >= selStart.line && l <= selEnd.line) {
                const int from = l == selStart.line ? visualColumn(l, selStart.column) : 0;
                // Lines fully inside the selection are highlighted one cell past their text, to
                // show that the line break is selected.
                const int to = l == selEnd.line ? visualColumn(l, selEnd.column) : int(shown.size()) + 1;
                const QRect band(TextMargin + (from - firstColumn) * width, top, (to - from) * width,
                                 height - 1);
                painter.fillRect(band, highlight);
                painter.save();
                // The line is drawn again in the highlight text colour, clipped to the band, so
                // selected characters change colour and the rest keep the normal pen.
                painter.setClipRect(band);
                painter.setPen(highlightText);
                painter.drawText(TextMargin, baseline, slice);
                painter.restore();
            }
        }
        if (m_showRules) {
            painter.setPen(EditorColors::Silver);
            painter.drawLine(0, top + height - 1, viewport()->width(), top + height - 1);
        }
    }

    // The caret is drawn only with focus, which is why the focus handlers below repaint.
    if (m_isOpen && hasFocus()) {
        const TextPosition caret = m_document.caret();
        const int x = TextMargin + (visualColumn(caret.line, caret.column) - firstColumn) * width;
        const int y = (caret.line - firstLine) * height;
        // Overwrite mode shows a translucent block over the character it will replace; insert mode
        // shows a two-pixel bar.
        if (m_overwrite && !m_readOnly)
            painter.fillRect(QRect(x, y, width, height - 1), QColor(0, 0, 128, 90));
        else
            painter.fillRect(QRect(x, y, 2, height - 1), EditorColors::Navy);
    }
}

void TextFileEditor::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextFileEditor::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- caret movement and editing ----

void TextFileEditor::moveCaret(TextPosition position, bool keepAnchor, bool keepPreferredColumn)
{
    m_document.setCaret(position, keepAnchor);
    // Vertical moves pass true so that a run of Up and Down keeps returning to the column the run
    // started from.
    if (!keepPreferredColumn)
        m_preferredVisual = -1;
    ensureCaretVisible();
    viewport()->update();
}

TextPosition TextFileEditor::wordLeft(TextPosition position) const
{
    // At column 0 the word step crosses to the end of the previous line; at the very start of the
    // document the position stays.
    if (position.column == 0)
        return position.line > 0
                   ? TextPosition{position.line - 1, int(m_document.line(position.line - 1).size())}
                   : position;
    const QString &text = m_document.line(position.line);
    int column = position.column;
    // Skips delimiters first and then the word before them, so repeated presses stop at word
    // starts.
    while (column > 0 && IsWordDelimiter(text.at(column - 1)))
        --column;
    while (column > 0 && !IsWordDelimiter(text.at(column - 1)))
        --column;
    return {position.line, column};
}

TextPosition TextFileEditor::wordRight(TextPosition position) const
{
    const QString &text = m_document.line(position.line);
    // At the end of a line the step goes to the start of the next line; at the end of the last
    // line it stays put.
    if (position.column >= text.size())
        return position.line + 1 < m_document.lineCount() ? TextPosition{position.line + 1, 0} : position;
    int column = position.column;
    // Skips the rest of the current word, then the delimiters after it, so the caret stops at the
    // start of the next word.
    while (column < text.size() && !IsWordDelimiter(text.at(column)))
        ++column;
    while (column < text.size() && IsWordDelimiter(text.at(column)))
        ++column;
    return {position.line, column};
}

bool TextFileEditor::handleNavigation(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const TextPosition caret = m_document.caret();
    const int lineLength = static_cast<int>(m_document.line(caret.line).size());
    // caret is the position from before the key. The first vertical move records its visual
    // column, and later ones keep it, so passing a short line does not lose the original column.
    const auto vertical = [&](int delta) {
        if (m_preferredVisual < 0)
            m_preferredVisual = visualColumn(caret.line, caret.column);
        const int line = std::clamp(caret.line + delta, 0, m_document.lineCount() - 1);
        moveCaret({line, columnForVisual(line, m_preferredVisual)}, shift, true);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        // Without Shift, an existing selection collapses to its left end instead of moving the
        // caret.
        if (!shift && m_document.SelectionExists())
            moveCaret(m_document.selectionStart(), false);
        else if (control)
            moveCaret(wordLeft(caret), shift);
        else if (caret.column > 0)
            moveCaret({caret.line, caret.column - 1}, shift);
        else if (caret.line > 0)
            moveCaret({caret.line - 1, int(m_document.line(caret.line - 1).size())}, shift);
        return true;
    case Qt::Key_Right:
        if (!shift && m_document.SelectionExists())
            moveCaret(m_document.selectionEnd(), false);
        else if (control)
            moveCaret(wordRight(caret), shift);
        else if (caret.column < lineLength)
            moveCaret({caret.line, caret.column + 1}, shift);
        else if (caret.line + 1 < m_document.lineCount())
            moveCaret({caret.line + 1, 0}, shift);
        return true;
    case Qt::Key_Up:
        vertical(-1);
        return true;
    case Qt::Key_Down:
        vertical(1);
        return true;
    case Qt::Key_PageUp:
        // The view scrolls one page first; the scroll bar clamps the value, then the caret follows
        // by the same number of lines.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLines());
        vertical(-visibleLines());
        return true;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLines());
        vertical(visibleLines());
        return true;
    case Qt::Key_Home:
        // Ctrl+Home goes to the default position, which Backspace also treats as the document
        // start.
        moveCaret(control ? TextPosition{} : TextPosition{caret.line, 0}, shift);
        return true;
    case Qt::Key_End:
        moveCaret(control ? m_document.endPosition() : TextPosition{caret.line, lineLength}, shift);
        return true;
    default:
        return false;
    }
}

void TextFileEditor::edit(const std::function<bool()> &change)
{
    if (!editable())
        return;
    // The first changed line is taken before the change; after it, the caret marks the last
    // touched line. Only the lines between them are remeasured.
    const int firstLine = m_document.selectionStart().line;
    const int oldCount = m_document.lineCount();
    // A change that reports failure leaves the view untouched and beeps.
    if (!change()) {
        QApplication::beep();
        return;
    }
    const int lastLine = std::max(firstLine, m_document.caret().line);
    // The lower bound is clamped in case the change removed lines below the old selection start.
    for (int l = std::min(firstLine, m_document.lineCount() - 1); l <= lastLine && l < m_document.lineCount();
         ++l)
        m_longestVisual = std::max(m_longestVisual, visualColumn(l, int(m_document.line(l).size())));
    m_preferredVisual = -1;
    updateScrollBars();
    // The number column is resized only when the line count changed, because only then can it need
    // more digits.
    if (m_document.lineCount() != oldCount && m_showLineNumbers)
        updateLineNumberArea();
    ensureCaretVisible();
    viewport()->update();
    m_lineNumbers->update();
    reportModification();
}

bool TextFileEditor::handleEditing(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        // Undo and redo always count as success, so they never beep, even when there is nothing to
        // undo.
        edit([this] { return m_document.undo(), true; });
        return true;
    }
    if (event->matches(QKeySequence::Redo)) {
        edit([this] { return m_document.redo(), true; });
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        // The selection is copied before it is deleted. A read-only editor or an empty selection
        // makes Cut do nothing.
        if (editable() && m_document.SelectionExists()) {
            CopySelectionToClipboard();
            edit([this] { return m_document.insertText(QString()); });
        }
        return true;
    }
    const TextPosition caret = m_document.caret();
    switch (event->key()) {
    case Qt::Key_Backspace:
        edit([&] {
            if (m_document.SelectionExists())
                return m_document.insertText(QString());
            // Backspace at the document start does nothing but reports success, so it does not
            // beep.
            if (caret == TextPosition{})
                return true;
            // At column 0 the range runs from the end of the previous line, joining the two lines.
            const TextPosition before =
                caret.column > 0 ? TextPosition{caret.line, caret.column - 1}
                                 : TextPosition{caret.line - 1, int(m_document.line(caret.line - 1).size())};
            return m_document.replaceRange(before, caret, QString());
        });
        return true;
    case Qt::Key_Delete:
        edit([&] {
            if (m_document.SelectionExists())
                return m_document.insertText(QString());
            const bool atLineEnd = caret.column >= m_document.line(caret.line).size();
            // Delete at the end of the last line is a silent no-op; at any other line end it joins
            // the next line.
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
        qsizetype indent = 0;
        // Only blanks before the selection start are copied. In "  G1" with the caret at column 1,
        // the new line gets one blank.
        while (indent < text.size() && indent < m_document.selectionStart().column &&
               (text.at(indent) == QLatin1Char(' ') || text.at(indent) == QLatin1Char('\t')))
            ++indent;
        const QString inserted = QLatin1Char('\n') + text.left(indent);
        edit([&] { return m_document.insertText(inserted); });
        return true;
    }
    case Qt::Key_Insert:
        // Only a bare Insert toggles the mode; with modifiers the key passes on.
        if (event->modifiers() == Qt::NoModifier) {
            m_overwrite = !m_overwrite;
            viewport()->update();
            return true;
        }
        return false;
    default:
        break;
    }
    const QString text = event->text();
    // Accepts printable characters and tab; control characters such as Escape are left to the base
    // class.
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')))
        return false;
    // Ctrl and Alt combinations are not typed, so shortcuts not handled above still reach the
    // window.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    edit([&] {
        // Overwrite replaces one character only when there is no selection and the caret is inside
        // the line; otherwise the text is inserted.
        if (m_overwrite && !m_document.SelectionExists() && caret.column < m_document.line(caret.line).size())
            return m_document.replaceRange(caret, {caret.line, caret.column + 1}, text);
        return m_document.insertText(text);
    });
    return true;
}

// Returning false stops QWidget's Tab handling from moving the focus. Ctrl+Tab calls the base
// class directly in keyPressEvent.
bool TextFileEditor::focusNextPrevChild(bool)
{
    return false;
}

void TextFileEditor::keyPressEvent(QKeyEvent *event)
{
    // Tab inserts a tab where the text may be edited and does nothing elsewhere; it never
    // leaves the editor, so that no Tab and Space can reach the send button. Ctrl+Tab moves
    // the focus on and Ctrl+Shift+Tab back, as in Qt's text widgets.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Backtab, or Tab with Shift, counts as moving back.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (event->modifiers() & Qt::ControlModifier)
            QAbstractScrollArea::focusNextPrevChild(!back);
        else if (!back && m_isOpen)
            handleEditing(event);
        event->accept();
        return;
    }

    // Copy and Select All work in a closed or read-only editor too; Paste checks editability
    // itself.
    if (event->matches(QKeySequence::Copy)) {
        CopySelectionToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_document.selectAll();
        viewport()->update();
        return;
    }
    // Navigation runs even when the editor is closed, so an empty document still answers arrow
    // keys.
    if (handleNavigation(event))
        return;
    if (m_isOpen && handleEditing(event))
        return;
    // Keys not handled above fall to the scroll area, which can scroll with them.
    QAbstractScrollArea::keyPressEvent(event);
}

void TextFileEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // A Shift click extends the selection from its anchor; a plain click moves the caret.
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TextFileEditor::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the left button keeps the anchor, so the selection follows the pointer.
    if (event->buttons() & Qt::LeftButton)
        moveCaret(positionAt(event->position().toPoint()), true);
}

void TextFileEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TextPosition at = positionAt(event->position().toPoint());
    const QString &text = m_document.line(at.line);
    int from = at.column;
    int to = at.column;
    // Extends both ways over non-delimiters around the click. A click on a delimiter selects
    // nothing, and the view does not scroll.
    while (from > 0 && !IsWordDelimiter(text.at(from - 1)))
        --from;
    while (to < text.size() && !IsWordDelimiter(text.at(to)))
        ++to;
    m_document.select({at.line, from}, {at.line, to});
    viewport()->update();
}
