#include "library/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {
namespace {

// The screen a rectangle lands on: the one it overlaps most; none when it overlaps none.
const QRect *ScreenOf(const QRect &rect, const QList<QRect> &screens)
{
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        const QRect common = screen.intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

QRect place(const QRect &stored, const QSize &preferred, const QSize &minimum, const QMargins &frame,
            const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return stored.isValid() ? stored : QRect(QPoint(0, 0), preferred);
    const QRect *screen = stored.isValid() ? ScreenOf(stored.marginsAdded(frame), screens) : nullptr;
    // A place on a screen that is gone would hide the window: it is centred then.
    const bool centre = !screen;
    if (!screen)
        screen = &screens.front();
    const QRect area = screen->marginsRemoved(frame); // the room for the client area
    const QSize size = (centre ? preferred : stored.size()).boundedTo(area.size()).expandedTo(minimum);

    // Centred is the window with its frame.
    QPoint topLeft = centre ? screen->center() - QPoint(size.width() / 2, size.height() / 2) +
                                  QPoint(frame.left() - frame.right(), frame.top() - frame.bottom()) / 2
                            : stored.topLeft();
    // Inside the area where it fits; otherwise its top left corner (and the title bar) stays
    // on the screen.
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    return QRect(topLeft, size);
}

} // namespace WindowPlacement
