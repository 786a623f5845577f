/*
 * Turns a toolpath's projected points into QPainter calls, thinning them each frame by screen
 * distance and an optional point stride. paintPath walks every move once: feed points gather into
 * one polyline that is flushed at each rapid, while rapids are collected as separate lines and
 * drawn dashed after all feeds. paintCurrent then redraws the current block's points unthinned and
 * thick on top, and moveAt hit-tests a pixel against the same projected segments. The polyline
 * buffer is a member shared by paintPath and paintCurrent, so one renderer draws one frame at a
 * time.
 */
#include "editing/gui/ToolpathRenderer.h"

#include <QPainter>

#include <cmath>

void ToolpathRenderer::paint(QPainter &painter, const Toolpath &path, const ToolpathCamera &camera,
                             const Options &options)
{
    // paintPath fills the background first, so the current block has to come second to stay
    // visible.
    paintPath(painter, path, camera, options);
    paintCurrent(painter, path, camera, options);
}

void ToolpathRenderer::paintPath(QPainter &painter, const Toolpath &path, const ToolpathCamera &camera,
                                 const Options &options)
{
    const QSizeF size = camera.viewport();
    painter.fillRect(QRectF(QPointF(0, 0), size), Background);
    // Antialiasing stays off for the bulk of lines; paintCurrent turns it on only for the thick
    // block and off again afterwards.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (options.axes)
        paintAxes(painter, camera);
    // The count is reset even for an empty path, so drawnSegments reports 0 then.
    m_drawnSegments = 0;
    if (path.moves.empty())
        return;

    QPen feedPen(FeedColor, 0);
    feedPen.setCosmetic(true);
    painter.setPen(feedPen);
    const double step = options.pixelStep;
    // A stride below 1 is taken as 1, so the modulo tests below never divide by zero.
    const quint32 stride = quint32(std::max(1, options.stride));
    m_rapids.clear();
    m_polyline.clear();
    auto flushPolyline = [&] {
        if (m_polyline.size() >= 2) {
            painter.drawPolyline(m_polyline.data(), int(m_polyline.size()));
            m_drawnSegments += m_polyline.size() - 1;
        }
        m_polyline.clear();
    };

    // Moves share the point array: each move ends at its lastPoint and starts at the previous
    // move's last one, and `point` is the next index not yet visited; this needs points to be
    // non-empty whenever moves is.
    QPointF last = camera.project(path.points.front());
    QPointF lastDrawn = last;
    // Whether `last`, the latest point reached, is also in the polyline; if not, the run's true
    // end is added before a rapid or at the end.
    bool lastWasDrawn = true;
    quint32 point = 1;
    for (const ToolpathMove &move : path.moves) {
        if (move.isRapid()) {
            const QPointF end = camera.project(path.points[move.lastPoint]);
            // When the previous feed point was thinned out, the rapid starts at that move's real
            // end, point - 1, not at the last drawn point.
            const QPointF start = lastWasDrawn ? last : camera.project(path.points[point - 1]);
            if (!lastWasDrawn)
                m_polyline.push_back(start); // the run's end is drawn, however short its last step
            flushPolyline();
            // With step 0.75, a rapid from (10, 10) to (10.3, 10.2) spans 0.5 pixels and is left
            // out; with stride 4, only rapids ending on an index divisible by 4 are kept.
            if (std::abs(end.x() - start.x()) + std::abs(end.y() - start.y()) >= step &&
                (stride == 1 || move.lastPoint % stride == 0))
                m_rapids.emplace_back(start, end);
            point = move.lastPoint + 1;
            last = lastDrawn = end;
            lastWasDrawn = true;
            continue;
        }
        // A run starts where the tool is: the rapid's end or the last point reached.
        if (m_polyline.empty())
            m_polyline.push_back(last);
        for (; point <= move.lastPoint; ++point) {
            // With stride 4 only points 4, 8, 12 … are kept; skipped points are not even
            // projected.
            if (stride > 1 && point % stride != 0) {
                lastWasDrawn = false;
                continue;
            }
            const QPointF p = camera.project(path.points[point]);
            last = p;
            // Distance to the last drawn point, not the previous one, so tiny steps add up: with
            // step 0.75, three steps of 0.3 pixels leave the third 0.9 away, and it is drawn.
            if (std::abs(p.x() - lastDrawn.x()) + std::abs(p.y() - lastDrawn.y()) < step) {
                lastWasDrawn = false;
                continue;
            }
            m_polyline.push_back(p);
            lastDrawn = p;
            lastWasDrawn = true;
        }
    }
    if (!lastWasDrawn)
        m_polyline.push_back(camera.project(path.points.back()));
    flushPolyline();

    if (!m_rapids.empty()) {
        QPen rapidPen(RapidColor, 0, Qt::DashLine);
        rapidPen.setCosmetic(true);
        painter.setPen(rapidPen);
        painter.drawLines(m_rapids.data(), int(m_rapids.size()));
        m_drawnSegments += m_rapids.size();
    }
}

void ToolpathRenderer::paintCurrent(QPainter &painter, const Toolpath &path, const ToolpathCamera &camera,
                                    const Options &options)
{
    // An empty or out-of-range block, such as first 5 and end 3, draws nothing.
    const int first = std::max(0, options.currentFirst);
    const int end = std::min(int(path.moves.size()), options.currentEnd);
    if (first < end) {
        QPen currentPen(CurrentColor, 3);
        currentPen.setCapStyle(Qt::RoundCap);
        currentPen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(currentPen);
        painter.setRenderHint(QPainter::Antialiasing, true);
        m_polyline.clear();
        // The block's moves follow one another in the point array, so one polyline runs from its
        // first move's start to its last move's end.
        for (quint32 i = path.firstPoint(size_t(first)); i <= path.moves[size_t(end - 1)].lastPoint; ++i)
            m_polyline.push_back(camera.project(path.points[i]));
        painter.drawPolyline(m_polyline.data(), int(m_polyline.size()));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

void ToolpathRenderer::paintAxes(QPainter &painter, const ToolpathCamera &camera)
{
    static const QColor Colors[3] = {QColor(200, 0, 0), QColor(0, 150, 0), QColor(0, 90, 255)};
    static const char *const Names[3] = {"X", "Y", "Z"};
    constexpr double Length = 40;
    // The axes start where the part's origin projects, which may lie outside the viewport.
    const QPointF origin = camera.project(ToolpathPoint{});
    for (int axis = 0; axis < 3; ++axis) {
        const QPointF direction = camera.axisDirection(axis);
        if (std::hypot(direction.x(), direction.y()) < 0.05)
            continue; // the axis points at the viewer
        painter.setPen(QPen(Colors[axis], 1));
        const QPointF tip = origin + direction * Length;
        painter.drawLine(origin, tip);
        painter.drawText(tip + direction * 8 + QPointF(-4, 5), QLatin1String(Names[axis]));
    }
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawEllipse(origin, 3, 3);
}

int ToolpathRenderer::moveAt(const Toolpath &path, const ToolpathCamera &camera, QPointF at,
                             double maxDistance)
{
    int best = -1;
    // Squared distances avoid square roots: maxDistance 6 becomes 36.
    double bestDistance = maxDistance * maxDistance;
    QPointF a = camera.project(path.points.front());
    quint32 point = 1;
    for (size_t m = 0; m < path.moves.size(); ++m) {
        // Every point of every move is tested, rapids included and unthinned, so a click can hit a
        // segment a coarse frame left out.
        for (; point <= path.moves[m].lastPoint; ++point) {
            const QPointF b = camera.project(path.points[point]);
            // The squared distance from `at` to the segment a-b.
            const QPointF ab = b - a, aAt = at - a;
            const double lengthSquared = QPointF::dotProduct(ab, ab);
            // t is clamped to [0, 1] so the nearest point stays on the segment, and a zero-length
            // segment uses a; for a = (0, 0), b = (10, 0) and at = (4, 3), t = 0.4 and the squared
            // distance is 9.
            const double t =
                lengthSquared > 0 ? std::clamp(QPointF::dotProduct(aAt, ab) / lengthSquared, 0.0, 1.0) : 0.0;
            const QPointF nearest = a + ab * t - at;
            const double distance = QPointF::dotProduct(nearest, nearest);
            if (distance <= bestDistance) { // the later move wins: it is drawn on top
                bestDistance = distance;
                best = int(m);
            }
            a = b;
        }
    }
    return best;
}
