#include "app/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int TextMargin = 2; // pixels between the frame and the text

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QFrame(parent)
{
    // The panel paints all of itself: a new text repaints the panel alone, not the status bar
    // behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update(); // the size stays: no new layout of the status bar
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(fontMetrics().averageCharWidth() * 3 + frame, fontMetrics().height() + frame);
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QString ElidedLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * TextMargin;
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, std::max(0, room));
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (shownText() != m_text)
            QToolTip::showText(help->globalPos(), m_text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QFrame::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter background(this);
        background.fillRect(rect(), palette().brush(backgroundRole()));
    }
    QFrame::paintEvent(event); // the frame
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(TextMargin, 0, -TextMargin, 0);
    style()->drawItemText(&painter, room, int(m_alignment), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
