#include "versions/gui/ProgramPane.h"

#include "library/Cp1252.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

ProgramPane::ProgramPane(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        viewport()->update();
        emit topRowChanged(value);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void ProgramPane::setProgram(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    m_starts.clear();
    m_lengths.clear();
    m_longestLine = 0;
    const char *data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        m_starts.push_back(start);
        m_lengths.push_back(int(end - start));
        m_longestLine = qMax(m_longestLine, int(end - start));
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ProgramPane::setRows(std::shared_ptr<const ComparisonRows> rows, Side side)
{
    m_rows = std::move(rows);
    m_side = side;
    updateScrollBars();
    viewport()->update();
}

int ProgramPane::rowCount() const
{
    return m_rows ? m_rows->rowCount() : lineCount();
}

int ProgramPane::lineOfRow(int row) const
{
    if (!m_rows)
        return row < lineCount() ? row : -1;
    const ComparisonRow shown = m_rows->row(row);
    return m_side == Side::Left ? shown.left : shown.right;
}

int ProgramPane::topRow() const
{
    return verticalScrollBar()->value();
}

void ProgramPane::setTopRow(int row)
{
    verticalScrollBar()->setValue(row);
}

QString ProgramPane::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    QString text;
    Cp1252::decodeInto(QByteArrayView(m_bytes.constData() + m_starts[size_t(line)], m_lengths[size_t(line)]),
                       text);
    return text;
}

int ProgramPane::visibleRows() const
{
    return qMax(1, viewport()->height() / qMax(1, fontMetrics().lineSpacing()));
}

void ProgramPane::updateScrollBars()
{
    verticalScrollBar()->setRange(0, qMax(0, rowCount() - visibleRows() + 1));
    verticalScrollBar()->setPageStep(visibleRows());
    const int width = m_longestLine * fontMetrics().horizontalAdvance(QLatin1Char('0'));
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width() + 8));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void ProgramPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ProgramPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int height = fontMetrics().lineSpacing();
    const int ascent = fontMetrics().ascent();
    const int left = 4 - horizontalScrollBar()->value();
    const int first = topRow();
    const int last = qMin(rowCount() - 1, first + event->rect().bottom() / height + 1);
    static const QColor markColors[] = {QColor(), QColor(255, 236, 160), QColor(200, 240, 200),
                                        QColor(250, 200, 200)};
    // A gap is greyed and hatched: no line of this program stands there.
    const QColor gapColor = palette().color(QPalette::Window);
    const QBrush gapHatch(palette().color(QPalette::Mid), Qt::BDiagPattern);
    painter.setPen(palette().color(QPalette::Text));
    for (int row = first; row <= last; ++row) {
        const int y = (row - first) * height;
        if (!m_rows) {
            painter.drawText(left, y + ascent, lineText(row));
            continue;
        }
        const ComparisonRow shown = m_rows->row(row);
        const int line = m_side == Side::Left ? shown.left : shown.right;
        if (line < 0) {
            painter.fillRect(0, y, viewport()->width(), height, gapColor);
            painter.fillRect(0, y, viewport()->width(), height, gapHatch);
            continue;
        }
        if (shown.mark != LineMark::Unchanged)
            painter.fillRect(0, y, viewport()->width(), height, markColors[int(shown.mark)]);
        painter.drawText(left, y + ascent, lineText(line));
    }
}
