#include "editing/gui/ToolpathCanvas.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double FinestPixelStep = 0.75;
constexpr double CoarsestPixelStep = 12;
// Levels up to this one thin out by the pixel step; each further level draws every other
// point of the one before.
constexpr int PixelStepLevels = 7;
constexpr int CoarsestLevel = PixelStepLevels + 10;
// A frame above this while the picture moves makes the next ones coarser; one well below it finer.
constexpr double FrameBudgetMs = 25;

} // namespace

ToolpathCanvas::ToolpathCanvas(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(120, 120);
    setCursor(Qt::CrossCursor);
    m_rest.setSingleShot(true);
    m_rest.setInterval(250);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        m_interacting = m_drag != Drag::None;
        update();
    });
}

void ToolpathCanvas::interact()
{
    m_interacting = true;
    m_fitted = false;
    changePicture();
}

void ToolpathCanvas::changePicture()
{
    m_pictureValid = false;
    update();
}

void ToolpathCanvas::setToolpath(std::shared_ptr<const Toolpath> path)
{
    // A path of other extents (another program, or one grown by an edit) is fitted in; an
    // edit within the part keeps the view the user chose.
    auto same = [](const ToolpathPoint &a, const ToolpathPoint &b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    const bool refit = !m_path || m_path->isEmpty() || !path || !same(m_path->minimum, path->minimum) ||
                       !same(m_path->maximum, path->maximum);
    m_path = std::move(path);
    m_currentFirst = m_currentEnd = 0;
    if (refit)
        fitToolpath();
    changePicture();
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
    m_fitted = true;
    changePicture();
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
    static const Toolpath Empty;
    const Toolpath &path = m_path ? *m_path : Empty;
    ToolpathRenderer::Options options;
    options.currentFirst = m_currentFirst;
    options.currentEnd = m_currentEnd;
    QPainter painter(this);
    if (m_interacting) {
        options.pixelStep = std::min(CoarsestPixelStep, FinestPixelStep * std::pow(1.5, m_detailLevel));
        options.stride = m_detailLevel > PixelStepLevels ? 1 << (m_detailLevel - PixelStepLevels) : 1;
        m_renderer.paint(painter, path, m_camera, options);
    } else {
        if (!m_pictureValid || m_picture.size() != size() * devicePixelRatio()) {
            m_picture = QImage(size() * devicePixelRatio(), QImage::Format_RGB32);
            m_picture.setDevicePixelRatio(devicePixelRatio());
            QPainter picture(&m_picture);
            m_renderer.paintPath(picture, path, m_camera, options);
            m_pictureValid = true;
        }
        painter.drawImage(0, 0, m_picture);
        m_renderer.paintCurrent(painter, path, m_camera, options);
    }
    m_lastFrameMs = timer.nsecsElapsed() / 1e6;
    if (m_interacting) {
        // Coarser by as many levels as the frame was too slow (about half the time each),
        // finer by one when it was well within the budget.
        if (m_lastFrameMs > FrameBudgetMs)
            m_detailLevel = std::min(
                CoarsestLevel,
                m_detailLevel + std::max(1, int(std::ceil(std::log2(m_lastFrameMs / FrameBudgetMs)))));
        else if (m_lastFrameMs < FrameBudgetMs / 3)
            m_detailLevel = std::max(0, m_detailLevel - 1);
    }
}

void ToolpathCanvas::resizeEvent(QResizeEvent *)
{
    m_camera.setViewport(size());
    if (m_fitted)
        fitToolpath();
    changePicture();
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
    interact();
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
    if (m_moved)
        m_rest.start(); // at full detail again in a moment: another drag may follow
}

void ToolpathCanvas::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    m_camera.zoomAt(event->position(), std::pow(1.2, steps));
    interact();
    m_rest.start();
    event->accept();
}
