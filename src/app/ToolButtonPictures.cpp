/*
 * Paints fallback tool bar icons on 32 by 32 transparent canvases. Each public function draws its
 * figures with antialiasing and ends the painter before wrapping the pixmap. The edit and print
 * icons take the icon theme's entry of the given name when it exists. The toolpath icon has no
 * theme name, so it is always the drawn picture. DrawPage and DrawPrinter leave the painter's pen
 * and brush changed, so each later figure sets its own.
 */
#include "app/ToolButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Canvas()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    return picture;
}

void DrawPage(QPainter &p)
{
    QPainterPath page;
    page.moveTo(5, 3);
    page.lineTo(19, 3);
    page.lineTo(25, 9);
    page.lineTo(25, 29);
    page.lineTo(5, 29);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(0x90, 0x90, 0xB0), 1.5));
    // Four ruled lines, at y 12, 16, 20 and 24.
    for (int y = 12; y <= 24; y += 4)
        p.drawLine(QPointF(8, y), QPointF(18, y));
}

void DrawPencil(QPainter &p)
{
    // save and restore keep the translation and the 45 degree rotation from reaching later
    // drawing. The pencil is drawn in its own frame centred near (22, 17), with its tip toward +y.
    p.save();
    p.translate(22, 17);
    p.rotate(45);
    p.setPen(QPen(QColor(0x70, 0x4A, 0x00), 1.0));
    p.setBrush(QColor(0xF2, 0xB0, 0x20));
    p.drawRect(QRectF(-2.5, -12, 5, 16)); // the body
    p.setBrush(QColor(0xE0, 0x70, 0x70));
    p.drawRect(QRectF(-2.5, -14.5, 5, 2.5)); // the eraser
    QPainterPath tip;
    tip.moveTo(-2.5, 4);
    tip.lineTo(2.5, 4);
    tip.lineTo(0, 9);
    tip.closeSubpath();
    p.setBrush(QColor(0xF0, 0xD8, 0xA8));
    p.drawPath(tip);
    p.restore();
}

void DrawPrinter(QPainter &p)
{
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 9)); // the paper going in
    p.setBrush(QColor(0x9A, 0x9A, 0xA4));
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2); // the body
    p.setBrush(QColor(0x3A, 0xB0, 0x3A));
    p.drawEllipse(QRectF(24, 14, 3, 3)); // the lamp
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10)); // the printed sheet
    p.setPen(QPen(QColor(0x40, 0x40, 0x80), 1.2));
    // Three printed lines on the sheet, at y 22, 24 and 26.
    for (int y = 22; y <= 26; y += 2)
        p.drawLine(QPointF(11, y), QPointF(21, y));
}

void DrawToolpath(QPainter &p)
{
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.2));
    p.setBrush(QColor(0xE8, 0xE8, 0xF0));
    p.drawRect(QRectF(3, 9, 26, 20)); // the part
    QPen rapid(QColor(230, 120, 0), 1.5, Qt::DashLine);
    p.setPen(rapid);
    // The dashed rapid ends at (8, 13), where the feed path starts, so the two join.
    p.drawLine(QPointF(6, 3), QPointF(8, 13));
    QPainterPath feed;
    feed.moveTo(8, 13);
    feed.lineTo(24, 13);
    // Each 180 degree arc turns the path back: it runs right at y 13, turns down to y 19, runs
    // left, then turns down to y 25 and runs right again.
    feed.arcTo(QRectF(20, 13, 8, 6), 90, -180);
    feed.lineTo(8, 19);
    feed.arcTo(QRectF(4, 19, 8, 6), 90, 180);
    feed.lineTo(24, 25);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(feed);
}

} // namespace

QIcon editButtonIcon()
{
    QPixmap picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPage(p);
    DrawPencil(p);
    // The painter ends before the pixmap is copied into the icon, so no painter is still active on
    // it.
    p.end();
    return QIcon::fromTheme(QStringLiteral("document-edit"), QIcon(picture));
}

QIcon printButtonIcon()
{
    QPixmap picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPrinter(p);
    p.end();
    return QIcon::fromTheme(QStringLiteral("document-print"), QIcon(picture));
}

QIcon toolpathButtonIcon()
{
    QPixmap picture = Canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawToolpath(p);
    p.end();
    return QIcon(picture);
}
