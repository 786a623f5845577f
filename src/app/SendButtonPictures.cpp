/*
 * Paints the send button's pictures on a 32 by 32 transparent pixmap with antialiasing. First
 * comes a folder whose lower front is a lighter panel, then an arrow over it. Index 1 selects one
 * colour scheme; every other index, including out-of-range ones, selects the other.
 */
#include "app/SendButtonPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void DrawFolder(QPainter &p, const QColor &body, const QColor &edge)
{
    QPainterPath folder;
    folder.moveTo(2, 9);
    folder.lineTo(11, 9);
    folder.lineTo(14, 12);
    folder.lineTo(26, 12);
    folder.lineTo(26, 28);
    folder.lineTo(2, 28);
    folder.closeSubpath();
    p.setPen(QPen(edge, 1.2));
    p.setBrush(body);
    p.drawPath(folder);
    // The front panel is drawn over the folder body, 25% lighter than it and with the same edge
    // pen.
    p.setBrush(body.lighter(125));
    p.drawRect(QRectF(2, 15, 24, 13));
}

void DrawArrow(QPainter &p, const QColor &fill, const QColor &edge)
{
    QPainterPath arrow;
    arrow.moveTo(14, 16);
    arrow.lineTo(22, 16);
    arrow.lineTo(22, 11);
    arrow.lineTo(31, 19);
    arrow.lineTo(22, 27);
    arrow.lineTo(22, 22);
    arrow.lineTo(14, 22);
    arrow.closeSubpath();
    p.setPen(QPen(edge, 1.2));
    p.setBrush(fill);
    // The arrow is drawn after the folder so it lies on top. Its tip at x 31 nearly touches the
    // picture's right edge.
    p.drawPath(arrow);
}

} // namespace

QPixmap sendButtonPicture(int index)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 1) {
        DrawFolder(p, QColor(0xF2, 0xC2, 0x3A), QColor(0x9A, 0x6B, 0x00));
        DrawArrow(p, QColor(0x2E, 0xB8, 0x3A), QColor(0x10, 0x60, 0x18));
    } else {
        DrawFolder(p, QColor(0xB8, 0xB8, 0xB8), QColor(0x70, 0x70, 0x70));
        DrawArrow(p, QColor(0x90, 0x90, 0x90), QColor(0x50, 0x50, 0x50));
    }
    return picture;
}
