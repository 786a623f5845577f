#include "editing/gui/ToolpathCamera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Degree = 3.14159265358979323846 / 180;
// The isometric direction: X to the lower right, Y to the upper right, Z up.
constexpr double IsoAzimuth = 45;
constexpr double IsoElevation = 35.264;

} // namespace

void ToolpathCamera::setView(View view)
{
    m_view = view;
    switch (view) {
    case View::Top:
        m_azimuth = 0;
        m_elevation = 90;
        break;
    case View::Front: // from -Y: X to the right, Z up
        m_azimuth = 0;
        m_elevation = 0;
        break;
    case View::Side: // from +X: Y to the right, Z up
        m_azimuth = 90;
        m_elevation = 0;
        break;
    case View::Free:
        m_azimuth = IsoAzimuth;
        m_elevation = IsoElevation;
        break;
    }
    updateAxes();
}

void ToolpathCamera::updateAxes()
{
    const double a = m_azimuth * Degree, e = m_elevation * Degree;
    m_right[0] = std::cos(a);
    m_right[1] = std::sin(a);
    m_up[0] = -std::sin(a) * std::sin(e);
    m_up[1] = std::cos(a) * std::sin(e);
    m_up[2] = std::cos(e);
}

void ToolpathCamera::orbit(double dx, double dy)
{
    m_view = View::Free;
    m_azimuth = std::fmod(m_azimuth - dx * 0.5, 360.0);
    m_elevation = std::clamp(m_elevation + dy * 0.5, -90.0, 90.0);
    updateAxes();
}

void ToolpathCamera::zoomAt(QPointF at, double factor)
{
    const double newScale = std::clamp(m_scale * factor, 1e-6, 1e7);
    const double ox = at.x() - m_originX, oy = at.y() - m_originY;
    // The part's point under the cursor before and after must be the same.
    const double shiftRight = ox / m_scale - ox / newScale;
    const double shiftUp = -oy / m_scale + oy / newScale;
    m_centre[0] += m_right[0] * shiftRight + m_up[0] * shiftUp;
    m_centre[1] += m_right[1] * shiftRight + m_up[1] * shiftUp;
    m_centre[2] += m_up[2] * shiftUp;
    m_scale = newScale;
}

void ToolpathCamera::pan(double dx, double dy)
{
    const double right = -dx / m_scale, up = dy / m_scale;
    m_centre[0] += m_right[0] * right + m_up[0] * up;
    m_centre[1] += m_right[1] * right + m_up[1] * up;
    m_centre[2] += m_up[2] * up;
}

void ToolpathCamera::fit(const ToolpathPoint &minimum, const ToolpathPoint &maximum, double margin)
{
    m_centre[0] = (double(minimum.x) + maximum.x) / 2;
    m_centre[1] = (double(minimum.y) + maximum.y) / 2;
    m_centre[2] = (double(minimum.z) + maximum.z) / 2;
    // The extent of the box's eight corners on the screen at scale 1.
    double width = 0, height = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1 ? maximum.x : minimum.x) - m_centre[0];
        const double y = (corner & 2 ? maximum.y : minimum.y) - m_centre[1];
        const double z = (corner & 4 ? maximum.z : minimum.z) - m_centre[2];
        width = std::max(width, 2 * std::abs(m_right[0] * x + m_right[1] * y));
        height = std::max(height, 2 * std::abs(m_up[0] * x + m_up[1] * y + m_up[2] * z));
    }
    const double room = std::max(1.0, m_viewport.width() - 2 * margin);
    const double roomHeight = std::max(1.0, m_viewport.height() - 2 * margin);
    if (width < 1e-9 && height < 1e-9)
        m_scale = 1; // a single point: 1 px per mm
    else
        m_scale = std::min(width > 1e-9 ? room / width : 1e9, height > 1e-9 ? roomHeight / height : 1e9);
}

QPointF ToolpathCamera::axisDirection(int axis) const
{
    const double right[3] = {m_right[0], m_right[1], 0};
    return {right[axis], -m_up[axis]};
}
