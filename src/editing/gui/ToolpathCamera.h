#pragma once

#include "editing/Toolpath.h"

#include <QPointF>
#include <QSizeF>

// How the toolpath is looked at: an orthographic view from a direction (azimuth about Z and
// elevation above the XY plane), a scale in pixels per millimetre and the point of the part
// shown at the middle of the viewport. The fixed views are particular directions; dragging
// orbits from any of them into the free 3D view.
class ToolpathCamera
{
public:
    enum class View { Top, Front, Side, Free };

    View view() const { return m_view; }
    // Looks from the view's direction; Free starts at the isometric direction.
    void setView(View view);
    void setViewport(QSizeF size)
    {
        m_viewport = size;
        m_originX = size.width() / 2;
        m_originY = size.height() / 2;
    }
    QSizeF viewport() const { return m_viewport; }
    double scale() const { return m_scale; }

    // Turns the view by a mouse movement in pixels (the view becomes Free).
    void orbit(double dx, double dy);
    // Scales by `factor`, keeping the part's point under `at` (viewport pixels) in place.
    void zoomAt(QPointF at, double factor);
    // Moves the picture by a mouse movement in pixels.
    void pan(double dx, double dy);
    // Centres the path and scales it to fill the viewport, with a margin.
    void fit(const ToolpathPoint &minimum, const ToolpathPoint &maximum, double margin = 12);

    // Where a point of the part appears in the viewport.
    QPointF project(const ToolpathPoint &p) const
    {
        const double x = p.x - m_centre[0], y = p.y - m_centre[1], z = p.z - m_centre[2];
        return {m_originX + m_scale * (m_right[0] * x + m_right[1] * y),
                m_originY - m_scale * (m_up[0] * x + m_up[1] * y + m_up[2] * z)};
    }
    // The screen directions of the X, Y and Z axes (unit vectors in viewport pixels, y down).
    QPointF axisDirection(int axis) const;

private:
    void updateAxes();

    View m_view = View::Top;
    double m_azimuth = 0;       // degrees about Z
    double m_elevation = 90;    // degrees above the XY plane
    double m_right[2] = {1, 0}; // the screen's x axis in the part (always horizontal)
    double m_up[3] = {0, 1, 0}; // the screen's up axis in the part
    double m_centre[3] = {0, 0, 0};
    double m_scale = 1;
    QSizeF m_viewport{100, 100};
    // Cached m_viewport / 2: project() runs for every point of every frame.
    double m_originX = 50;
    double m_originY = 50;
};
