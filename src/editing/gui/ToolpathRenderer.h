#pragma once

#include "editing/Toolpath.h"
#include "editing/gui/ToolpathCamera.h"

#include <QColor>
#include <QLineF>
#include <QPointF>

#include <vector>

class QPainter;

// Draws a toolpath with QPainter: rapid moves thin and dashed in one colour, feed moves
// solid in another, the moves of the current block thick on top, the axes at the origin.
//
// Level of detail: every point is projected once per frame, and a point that lands within
// `pixelStep` pixels of the last one drawn is left out (the end of every run of feed moves
// is always drawn). A CAM program's tiny segments thus become a few lines per pixel of the
// picture, however many blocks it has. A larger pixelStep draws faster and coarser; the
// view uses one while the picture is turned, and, for programs of long moves that no pixel
// step thins out, draws only every `stride`-th point as well.
class ToolpathRenderer
{
public:
    static inline const QColor Background{255, 255, 255};
    static inline const QColor RapidColor{230, 120, 0};
    static inline const QColor FeedColor{0, 0, 160};
    static inline const QColor CurrentColor{220, 0, 0};

    struct Options
    {
        bool axes = true;
        int currentFirst = 0; // the moves of the current block: [currentFirst, currentEnd)
        int currentEnd = 0;
        double pixelStep = 0.75;
        int stride = 1;
    };

    // Fills the camera's viewport with the background and draws the path: paintPath, then
    // paintCurrent on top.
    void paint(QPainter &painter, const Toolpath &path, const ToolpathCamera &camera, const Options &options);
    // The background, the axes and all moves.
    void paintPath(QPainter &painter, const Toolpath &path, const ToolpathCamera &camera,
                   const Options &options);
    // The moves of the current block, thick, at full detail.
    void paintCurrent(QPainter &painter, const Toolpath &path, const ToolpathCamera &camera,
                      const Options &options);
    // Lines the last paint drew (after the level of detail), for measurements.
    size_t drawnSegments() const { return m_drawnSegments; }

    // The move whose drawn line passes nearest to `at`, within `maxDistance` pixels; -1 if none.
    static int moveAt(const Toolpath &path, const ToolpathCamera &camera, QPointF at, double maxDistance);

private:
    void paintAxes(QPainter &painter, const ToolpathCamera &camera);

    // Buffers kept between frames so that a frame allocates nothing.
    std::vector<QPointF> m_polyline;
    std::vector<QLineF> m_rapids;
    size_t m_drawnSegments = 0;
};
