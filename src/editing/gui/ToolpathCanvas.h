#pragma once

#include "editing/Toolpath.h"
#include "editing/gui/ToolpathCamera.h"
#include "editing/gui/ToolpathRenderer.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <memory>

// The picture of the toolpath: drag to orbit (the view becomes 3D), the wheel zooms at the
// cursor, the middle button or Shift with the left one pans, a click on a move chooses it.
// While the picture is turned or zoomed it is drawn with less detail when a frame takes too
// long, and in full a moment after. The full picture is kept, so that a new current block
// (the caret moving in the editor) only draws that block on top of it.
class ToolpathCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ToolpathCanvas(QWidget *parent = nullptr);

    void setToolpath(std::shared_ptr<const Toolpath> path);
    const Toolpath *toolpath() const { return m_path.get(); }
    ToolpathCamera &camera() { return m_camera; }
    // Looks from a fixed direction (or the isometric one) and fits the path in.
    void showView(ToolpathCamera::View view);
    // Fits the path into the picture ("Einpassen").
    void fitToolpath();
    // The moves drawn as the current block: [first, end).
    void setCurrentMoves(int first, int end);
    std::pair<int, int> currentMoves() const { return {m_currentFirst, m_currentEnd}; }
    // Milliseconds the last frame took, and the detail it was drawn with.
    double lastFrameMs() const { return m_lastFrameMs; }

signals:
    // A click on a move of the picture.
    void moveClicked(int move);
    // The view changed to another fixed direction or to 3D by orbiting.
    void viewChanged(ToolpathCamera::View view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    std::shared_ptr<const Toolpath> m_path;
    ToolpathCamera m_camera;
    ToolpathRenderer m_renderer;
    int m_currentFirst = 0;
    int m_currentEnd = 0;
    enum class Drag { None, Orbit, Pan };
    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    bool m_moved = false;
    void interact();      // the picture moves: less detail until it rests again
    void changePicture(); // the camera or the path changed: the kept picture is stale
    QImage m_picture;     // the path in full detail as last drawn, without the current block
    bool m_pictureValid = false;
    bool m_interacting = false;
    QTimer m_rest;         // the picture rests a moment after the last wheel step
    int m_detailLevel = 0; // 0 in full; each level coarser while a frame is slow to draw
    double m_lastFrameMs = 0;
    // The picture is fitted and the user has not moved it since: a new size fits it again.
    bool m_fitted = true;
};
