#include "editing/gui/ToolpathCanvas.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double FinestPixelStep = 0.75;
constexpr double CoarsestPixelStep = 12;
// A frame above this while turning makes the next one coarser; one well below it finer.
constexpr double FrameBudgetMs = 25;

} // namespace

ToolpathCanvas::ToolpathCanvas(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(120, 120);
    setCursor(Qt::CrossCursor);
}

void ToolpathCanvas::setToolpath(std::shared_ptr<const Toolpath> path)
{
    const bool first = !m_path || m_path->isEmpty();
    m_path = std::move(path);
    m_currentFirst = m_currentEnd = 0;
    // The first picture of a program is fitted; a new version of it keeps the view the user chose.
    if (first)
        fitToolpath();
    update();
}

void ToolpathCanvas::showView(ToolpathCamera::View view)
{
    m_camera.setView(view);
    fitToolpath();
    emit viewChanged(view);
}

void ToolpathCanvas::fitToolpath()
{
    m_camera.setViewport(size());
    if (m_path && !m_path->isEmpty())
        m_camera.fit(m_path->minimum, m_path->maximum);
    else
        m_camera.fit(ToolpathPoint{-50, -50, -50}, ToolpathPoint{50, 50, 50});
    m_fitPending = width() < 10; // not laid out yet: again at the real size
    update();
}

void ToolpathCanvas::setCurrentMoves(int first, int end)
{
    if (first == m_currentFirst && end == m_currentEnd)
        return;
    m_currentFirst = first;
    m_currentEnd = end;
    update();
}

void ToolpathCanvas::paintEvent(QPaintEvent *)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    ToolpathRenderer::Options options;
    options.currentFirst = m_currentFirst;
    options.currentEnd = m_currentEnd;
    options.pixelStep = m_drag == Drag::None ? FinestPixelStep : m_pixelStep;
    static const Toolpath Empty;
    m_renderer.paint(painter, m_path ? *m_path : Empty, m_camera, options);
    m_lastFrameMs = timer.nsecsElapsed() / 1e6;
    if (m_drag != Drag::None) {
        if (m_lastFrameMs > FrameBudgetMs)
            m_pixelStep = std::min(CoarsestPixelStep, m_pixelStep * 1.5);
        else if (m_lastFrameMs < FrameBudgetMs / 3)
            m_pixelStep = std::max(FinestPixelStep, m_pixelStep / 1.5);
    }
}

void ToolpathCanvas::resizeEvent(QResizeEvent *)
{
    m_camera.setViewport(size());
    if (m_fitPending)
        fitToolpath();
}

void ToolpathCanvas::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = m_lastPoint = event->position().toPoint();
    m_moved = false;
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)))
        m_drag = Drag::Pan;
    else if (event->button() == Qt::LeftButton)
        m_drag = Drag::Orbit;
}

void ToolpathCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    const QPoint point = event->position().toPoint();
    if (!m_moved && (point - m_pressPoint).manhattanLength() < 4)
        return; // a click that shook a little
    m_moved = true;
    const QPoint delta = point - m_lastPoint;
    m_lastPoint = point;
    if (m_drag == Drag::Pan) {
        m_camera.pan(delta.x(), delta.y());
    } else {
        const bool wasFree = m_camera.view() == ToolpathCamera::View::Free;
        m_camera.orbit(delta.x(), delta.y());
        if (!wasFree)
            emit viewChanged(ToolpathCamera::View::Free);
    }
    update();
}

void ToolpathCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag == Drag::None)
        return;
    if (!m_moved && event->button() == Qt::LeftButton && m_path) {
        const int move = ToolpathRenderer::moveAt(*m_path, m_camera, event->position(), 6);
        if (move >= 0)
            emit moveClicked(move);
    }
    update(); // at full detail again
}

void ToolpathCanvas::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    m_camera.zoomAt(event->position(), std::pow(1.2, steps));
    update();
    event->accept();
}
