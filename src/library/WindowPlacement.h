#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window goes when it is shown: the stored place when it is on a screen, made to fit
// the available area (without task bars and docks) of the screen it lands on, frame
// included; otherwise centred on the first screen. All in the screens' logical pixels, so a
// scale factor of 2 halves the room.
namespace WindowPlacement {

// The client geometry for a window stored at `stored` (invalid: nothing stored) with the
// size `preferred` when nothing is stored, `minimum` as the least it can be, around which the
// system draws `frame`. `screens` are the available areas, the primary one first. A window
// is never made larger than it was asked to be, nor smaller than its minimum; one whose
// minimum does not fit keeps its top left corner on the screen.
QRect place(const QRect &stored, const QSize &preferred, const QSize &minimum, const QMargins &frame,
            const QList<QRect> &screens);

// The frame a window system draws around a window before the window has been shown and the
// real one is known: a title bar and thin borders.
inline constexpr QMargins TypicalFrame{4, 30, 4, 4};

} // namespace WindowPlacement
