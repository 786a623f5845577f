/*
 * Gives screen readers the editor's text through Qt's accessibility interfaces: create builds the
 * interface for TextFileEditor widgets, and interface_cast hands out its text interface. Each
 * offset is turned into a line and column by the document's offsetOf and positionOfOffset. Each
 * change of caret or selection goes through the editor's select or collapseSelection, so the view
 * scrolls and the editor keeps its own state. textAtOffset finds the unit around an offset inside
 * one line, and textBeforeOffset and textAfterOffset step one offset past that unit and ask it
 * again.
 */
#include "editing/gui/TextFileEditorAccessible.h"

#include "editing/gui/TextFileEditor.h"

#include <QTextBoundaryFinder>

TextFileEditorAccessible::TextFileEditorAccessible(TextFileEditor *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
}

QAccessibleInterface *TextFileEditorAccessible::create(const QString &className, QObject *object)
{
    // The factory is asked about many class names; only this exact name matches, and the widget
    // test comes before the static_cast.
    if (className == QLatin1String("TextFileEditor") && object && object->isWidgetType())
        return new TextFileEditorAccessible(static_cast<TextFileEditor *>(object));
    return nullptr;
}

TextFileEditor *TextFileEditorAccessible::editor() const
{
    return static_cast<TextFileEditor *>(widget());
}

void *TextFileEditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextFileEditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    // Mirrors the editor's editable(): open and not read-only, so a closed editor reports
    // read-only.
    state.editable = editor()->isOpen() && !editor()->isReadOnly();
    state.readOnly = !state.editable;
    state.selectableText = true;
    return state;
}

QString TextFileEditorAccessible::text(QAccessible::Text type) const
{
    // The fixed name is used only when no accessible name has been set on the widget.
    if (type == QAccessible::Name && editor()->accessibleName().isEmpty())
        return QStringLiteral("NC-Programm");
    if (type == QAccessible::Value) // the current line; the whole text is read by offsets
        return editor()->document().line(editor()->document().caret().line);
    return QAccessibleWidget::text(type);
}

void TextFileEditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const TextDocument &document = editor()->document();
    // There is at most one selection; any other index, or no selection, reports the range 0 to 0.
    if (selectionIndex != 0 || !document.hasSelection())
        return;
    *startOffset = static_cast<int>(document.offsetOf(document.selectionStart()));
    *endOffset = static_cast<int>(document.offsetOf(document.selectionEnd()));
}

int TextFileEditorAccessible::selectionCount() const
{
    return editor()->document().hasSelection() ? 1 : 0;
}

void TextFileEditorAccessible::addSelection(int startOffset, int endOffset)
{
    // Replaces the single selection instead of adding a second one.
    setSelection(0, startOffset, endOffset);
}

void TextFileEditorAccessible::removeSelection(int selectionIndex)
{
    // Drops the selection and leaves the caret at its end.
    if (selectionIndex == 0)
        editor()->collapseSelection(true);
}

void TextFileEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const TextDocument &document = editor()->document();
    editor()->select(document.positionOfOffset(startOffset), document.positionOfOffset(endOffset));
}

int TextFileEditorAccessible::cursorPosition() const
{
    const TextDocument &document = editor()->document();
    return static_cast<int>(document.offsetOf(document.caret()));
}

void TextFileEditorAccessible::setCursorPosition(int position)
{
    const TextPosition at = editor()->document().positionOfOffset(position);
    // Equal ends give a caret without a selection, and select scrolls it into view.
    editor()->select(at, at);
}

QString TextFileEditorAccessible::text(int startOffset, int endOffset) const
{
    const TextDocument &document = editor()->document();
    return document.textInRange(document.positionOfOffset(startOffset), document.positionOfOffset(endOffset));
}

QString TextFileEditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    const TextDocument &document = editor()->document();
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    // An offset of -2 asks for the unit at the caret.
    if (offset == -2)
        offset = cursorPosition();
    // An offset equal to count is allowed: it is the end of the text.
    if (offset < 0 || offset > count)
        return QString();
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    }
    const TextPosition at = document.positionOfOffset(offset);
    const int lineStart = offset - at.column;
    const QString line = document.line(at.line);
    // The last line has no line break, so it adds nothing to the end offset.
    const bool lastLine = at.line + 1 >= document.lineCount();
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary ||
        boundaryType == QAccessible::SentenceBoundary) {
        // A line with its line break, as Qt's text widgets report it.
        *startOffset = lineStart;
        *endOffset = lineStart + static_cast<int>(line.size()) + (lastLine ? 0 : 1);
        return lastLine ? line : line + QLatin1Char('\n');
    }
    // Characters and words within the line.
    if (at.column >= line.size()) {
        *startOffset = offset;
        *endOffset = lastLine ? offset : offset + 1;
        return lastLine ? QString() : QStringLiteral("\n");
    }
    // Every boundary other than a word, such as a character, is treated as a grapheme, so a
    // character built from several code units stays whole.
    const QTextBoundaryFinder::BoundaryType type =
        boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme;
    QTextBoundaryFinder finder(type, line);
    finder.setPosition(at.column);
    int from = at.column;
    // Inside a word the unit starts at the previous boundary; on a boundary it starts at the
    // column itself.
    if (!finder.isAtBoundary())
        from = static_cast<int>(finder.toPreviousBoundary());
    finder.setPosition(at.column);
    // toNextBoundary gives -1 when no boundary follows; the unit then runs to the line's end.
    const int to = static_cast<int>(finder.toNextBoundary());
    *startOffset = lineStart + from;
    *endOffset = lineStart + (to < 0 ? static_cast<int>(line.size()) : to);
    return line.mid(from, *endOffset - *startOffset);
}

QString TextFileEditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                   int *startOffset, int *endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // A unit that starts at 0, or an invalid offset (-1), has nothing before it.
    if (start <= 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // start - 1 lies in the unit just before the one found.
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TextFileEditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                  int *startOffset, int *endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // An end at the text's end, or an invalid offset, has nothing after it.
    if (end < 0 || end >= characterCount()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int TextFileEditorAccessible::characterCount() const
{
    const TextDocument &document = editor()->document();
    // The end position's offset is the total length, with each line break counted as one.
    return static_cast<int>(document.offsetOf(document.endPosition()));
}

QRect TextFileEditorAccessible::characterRect(int offset) const
{
    const TextPosition at = editor()->document().positionOfOffset(offset);
    const QRectF left = editor()->caretRectAt(at);
    // The width is the distance to the caret one column further on, kept at least one pixel wide.
    const QRectF right = editor()->caretRectAt({at.line, at.column + 1});
    QRect rect =
        QRectF(left.x(), left.y(), std::max<qreal>(1, right.x() - left.x()), left.height()).toAlignedRect();
    // From viewport coordinates to screen coordinates, as the accessibility interface expects.
    rect.translate(editor()->viewport()->mapToGlobal(QPoint(0, 0)));
    return rect;
}

int TextFileEditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    // Points outside the viewport give -1.
    if (!editor()->viewport()->rect().contains(local))
        return -1;
    return static_cast<int>(editor()->document().offsetOf(editor()->positionAt(local)));
}

void TextFileEditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Selecting the range scrolls it into view, and it replaces any existing selection.
    setSelection(0, startIndex, endIndex);
}

QString TextFileEditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}
