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
        emit topLineChanged(value);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void ProgramPane::setProgram(QByteArray bytes, std::vector<uint8_t> marks)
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
    m_marks = std::move(marks);
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ProgramPane::setMarks(std::vector<uint8_t> marks)
{
    m_marks = std::move(marks);
    viewport()->update();
}

int ProgramPane::topLine() const
{
    return verticalScrollBar()->value();
}

void ProgramPane::setTopLine(int line)
{
    verticalScrollBar()->setValue(line);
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

int ProgramPane::visibleLines() const
{
    return qMax(1, viewport()->height() / qMax(1, fontMetrics().lineSpacing()));
}

void ProgramPane::updateScrollBars()
{
    verticalScrollBar()->setRange(0, qMax(0, lineCount() - visibleLines() + 1));
    verticalScrollBar()->setPageStep(visibleLines());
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
    const int first = topLine();
    const int last = qMin(lineCount() - 1, first + event->rect().bottom() / height + 1);
    static const QColor markColors[] = {QColor(), QColor(255, 236, 160), QColor(200, 240, 200),
                                        QColor(250, 200, 200)};
    for (int line = first; line <= last; ++line) {
        const int y = (line - first) * height;
        const uint8_t mark = size_t(line) < m_marks.size() ? m_marks[size_t(line)] : 0;
        if (mark > uint8_t(LineMark::Unchanged) && mark <= uint8_t(LineMark::Removed))
            painter.fillRect(0, y, viewport()->width(), height, markColors[mark]);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(left, y + ascent, lineText(line));
    }
}
