/*
 * Tests that turn G-code text into a toolpath, project it through a camera and paint it, and the
 * view widget that links the editor's caret to the picture. The picture tests interpret a program,
 * fit a camera to its bounding box and render into a square image. They then compare pixels
 * against the projected points of each move. The widget tests hand a TextDocument to a
 * ToolpathView and wait for its toolpathShown signal, because interpretation runs later and only
 * while the view is visible. They then drive the caret, mouse clicks and drags, and the problem
 * list.
 */
#include "editing/TextDocument.h"
#include "editing/ToolpathInterpreter.h"
#include "editing/gui/ToolpathCamera.h"
#include "editing/gui/ToolpathCanvas.h"
#include "editing/gui/ToolpathRenderer.h"
#include "editing/gui/ToolpathView.h"

#include <QAbstractButton>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// Lets QTest data columns and QFETCH carry the view enum.
Q_DECLARE_METATYPE(ToolpathCamera::View)

namespace {

// The camera viewport uses this same size, so projected coordinates are pixel coordinates in the
// rendered image.
constexpr int ImageSize = 200;

Toolpath interpret(const QString &program)
{
    // toLatin1 turns any character outside Latin-1 into '?' before interpretation.
    return ToolpathInterpreter::interpret(program.toLatin1());
}

QImage render(const Toolpath &path, const ToolpathCamera &camera, const ToolpathRenderer::Options &options)
{
    // QImage does not initialise its pixels, so the Background checks rely on the renderer
    // painting every pixel.
    QImage image(ImageSize, ImageSize, QImage::Format_RGB32);
    QPainter painter(&image);
    ToolpathRenderer renderer;
    renderer.paint(painter, path, camera, options);
    return image;
}

ToolpathCamera fittedCamera(const Toolpath &path, ToolpathCamera::View view)
{
    ToolpathCamera camera;
    camera.setViewport(QSizeF(ImageSize, ImageSize));
    camera.setView(view);
    // Fitting comes after the viewport and view are set, and uses the path's bounding box.
    camera.fit(path.minimum, path.maximum);
    return camera;
}

// Projects p onto the line through a and b, clamping t to [0,1] so the nearest point stays on the
// segment; a zero-length segment gives t = 0, the distance to a. Example: a (0,0), b (10,0), p
// (15,3): t = 150/100 = 1.5 is clamped to 1, so the nearest point is (10,0) and the distance is
// hypot(5,3) ≈ 5.83.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double t =
        lengthSquared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0) : 0;
    const QPointF d = a + ab * t - p;
    return std::hypot(d.x(), d.y());
}

// Whether a pixel of `colour` lies within one pixel of `at`.
bool litNear(const QImage &image, QPointF at, const QColor &colour)
{
    // Example: at (4.6, 7.2) rounds to (5, 7) and checks x 4..6 and y 6..8; pixels outside the
    // image are skipped.
    const int x0 = int(std::lround(at.x())), y0 = int(std::lround(at.y()));
    for (int y = y0 - 1; y <= y0 + 1; ++y)
        for (int x = x0 - 1; x <= x0 + 1; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Whether any pixel other than the background lies within one pixel of `at`.
bool anyLitNear(const QImage &image, QPointF at)
{
    // Same 3×3 window as litNear, but any colour other than the background counts.
    const int x0 = int(std::lround(at.x())), y0 = int(std::lround(at.y()));
    for (int y = y0 - 1; y <= y0 + 1; ++y)
        for (int x = x0 - 1; x <= x0 + 1; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) != ToolpathRenderer::Background)
                return true;
    return false;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies rows for the slot of the same
// name.
class TestToolpathView : public QObject
{
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void currentBlockIsDrawnOnTop();
    void axesAtTheOrigin();
    void cameraKeepsThePointUnderTheCursor();
    void moveUnderTheMouse();
    void viewFollowsTheCaretAndAClickChoosesALine();
    void problemsListedWithTheirLines();
    void editsAreDrawnAgain();
};

void TestToolpathView::pictures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<ToolpathCamera::View>("view");
    // A rapid move to the origin, then four feed moves around a 10×10 square; only the first feed
    // line names G1.
    QTest::newRow("square, top") << "G0 X0 Y0\nG1 X10 F100\nY10\nX0\nY0" << ToolpathCamera::View::Top;
    QTest::newRow("square, 3D") << "G0 X0 Y0\nG1 X10 F100\nY10\nX0\nY0" << ToolpathCamera::View::Free;
    // With I-10 from X10 the arc's centre is the origin; no end point is given.
    QTest::newRow("circle, top") << "G0 X10\nG3 I-10 F100" << ToolpathCamera::View::Top;
    // Two arcs back to X10 that step Z down to -5 and then -10; the front and side views show that
    // descent.
    QTest::newRow("helix, front") << "G0 X10\nG3 X10 I-10 Z-5 F100\nG3 X10 I-10 Z-10"
                                  << ToolpathCamera::View::Front;
    QTest::newRow("helix, side") << "G0 X10\nG3 X10 I-10 Z-5 F100\nG3 X10 I-10 Z-10"
                                 << ToolpathCamera::View::Side;
    QTest::newRow("helix, 3D") << "G0 X10\nG3 X10 I-10 Z-5 F100\nG3 X10 I-10 Z-10"
                               << ToolpathCamera::View::Free;
}

// The feed moves' pixels are lit in the feed colour along their whole length; every pixel
// more than two pixels away from the path is background.
void TestToolpathView::pictures()
{
    QFETCH(QString, program);
    QFETCH(ToolpathCamera::View, view);
    const Toolpath path = interpret(program);
    // With problems the path could be partial, so the pixel checks would mean little.
    QVERIFY(path.problems.empty());
    const ToolpathCamera camera = fittedCamera(path, view);
    ToolpathRenderer::Options options;
    // Axes off, so every non-background pixel must come from the path.
    options.axes = false;
    const QImage image = render(path, camera, options);

    std::vector<std::pair<QPointF, QPointF>> segments;
    int unlit = 0;
    for (size_t m = 0; m < path.moves.size(); ++m) {
        // Points firstPoint(m) up to lastPoint form move m's polyline; each pair i, i+1 is one
        // segment.
        for (quint32 i = path.firstPoint(m); i < path.moves[m].lastPoint; ++i) {
            const QPointF a = camera.project(path.points[i]), b = camera.project(path.points[i + 1]);
            segments.emplace_back(a, b);
            // Rapid segments still go into segments so that pixels near them are not counted as
            // stray, but they need not show the feed colour.
            if (path.moves[m].isRapid())
                continue;
            // About one sample per pixel of length; max(1, …) avoids dividing by zero for a
            // segment that projects to a point. Example: a 37.8 px segment gives 37 steps and 38
            // samples.
            const int steps = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y())));
            for (int s = 0; s <= steps; ++s)
                unlit += !litNear(image, a + (b - a) * (double(s) / steps), ToolpathRenderer::FeedColor);
        }
    }
    QCOMPARE(unlit, 0);
    int strayPixels = 0;
    // Brute force: every pixel is measured against every segment.
    for (int y = 0; y < ImageSize; ++y)
        for (int x = 0; x < ImageSize; ++x) {
            double nearest = 1e9;
            for (const auto &[a, b] : segments)
                nearest = std::min(nearest, distanceToSegment(QPointF(x, y), a, b));
            // Two pixels of tolerance allow for the drawn line's width.
            if (nearest > 2 && image.pixelColor(x, y) != ToolpathRenderer::Background)
                ++strayPixels;
        }
    QCOMPARE(strayPixels, 0);
}

void TestToolpathView::currentBlockIsDrawnOnTop()
{
    // Line 2 is the square's right edge; the left edge (line 4) stays in the feed colour.
    const Toolpath path = interpret(QStringLiteral("G0 X0 Y0\nG1 X10 F100\nY10\nX0\nY0"));
    const ToolpathCamera camera = fittedCamera(path, ToolpathCamera::View::Top);
    ToolpathRenderer::Options options;
    options.axes = false;
    std::tie(options.currentFirst, options.currentEnd) = path.movesOfLine(2);
    const QImage image = render(path, camera, options);
    // The middle of the right edge at (10,5) must show the current colour; the left edge's middle
    // must not, but must still show the feed colour.
    QVERIFY(litNear(image, camera.project({10, 5, 0}), ToolpathRenderer::CurrentColor));
    QVERIFY(!litNear(image, camera.project({0, 5, 0}), ToolpathRenderer::CurrentColor));
    QVERIFY(litNear(image, camera.project({0, 5, 0}), ToolpathRenderer::FeedColor));
}

void TestToolpathView::axesAtTheOrigin()
{
    // The path runs along Y50, well away from the origin where the axes are checked.
    const Toolpath path = interpret(QStringLiteral("G0 X-10 Y50\nG1 X50 F100"));
    ToolpathCamera camera;
    camera.setViewport(QSizeF(ImageSize, ImageSize));
    // A fixed box that holds the origin, independent of the path.
    camera.fit({-10, -10, 0}, {60, 60, 0});
    // Default options are used here, so the axes must be drawn.
    const QImage image = render(path, camera, ToolpathRenderer::Options{});
    const QPointF origin = camera.project({});
    // X to the right and Y up, each 40 px long.
    QVERIFY(anyLitNear(image, origin + QPointF(20, 0)));
    QVERIFY(anyLitNear(image, origin + QPointF(0, -20)));
    QVERIFY(!anyLitNear(image, origin + QPointF(20, -20)));
}

void TestToolpathView::cameraKeepsThePointUnderTheCursor()
{
    ToolpathCamera camera;
    camera.setViewport(QSizeF(300, 200));
    camera.setView(ToolpathCamera::View::Free);
    camera.fit({0, 0, 0}, {100, 50, 20});
    const ToolpathPoint corner{100, 50, 20};
    const QPointF at = camera.project(corner);
    // zoomAt must keep the point under the cursor fixed; the check sums the absolute differences
    // against 1e-6.
    camera.zoomAt(at, 3);
    QVERIFY((camera.project(corner) - at).manhattanLength() < 1e-6);
    // Panning moves every projected point by exactly the pixel offset.
    camera.pan(15, -7);
    QVERIFY((camera.project(corner) - (at + QPointF(15, -7))).manhattanLength() < 1e-6);
    camera.orbit(30, 10);
    QCOMPARE(camera.view(), ToolpathCamera::View::Free);
    // Top view: X to the right, Y up.
    camera.setView(ToolpathCamera::View::Top);
    QVERIFY(camera.project({1, 0, 0}).x() > camera.project({0, 0, 0}).x());
    QVERIFY(camera.project({0, 1, 0}).y() < camera.project({0, 0, 0}).y());
    QCOMPARE(camera.project({0, 0, 1}), camera.project({0, 0, 0}));
    // Front view: Z up, Y unseen; side view: Y to the right.
    camera.setView(ToolpathCamera::View::Front);
    QVERIFY(camera.project({0, 0, 1}).y() < camera.project({0, 0, 0}).y());
    QCOMPARE(camera.project({0, 1, 0}), camera.project({0, 0, 0}));
    camera.setView(ToolpathCamera::View::Side);
    QVERIFY(camera.project({0, 1, 0}).x() > camera.project({0, 0, 0}).x());
    QCOMPARE(camera.project({1, 0, 0}), camera.project({0, 0, 0}));
}

void TestToolpathView::moveUnderTheMouse()
{
    const Toolpath path = interpret(QStringLiteral("G0 X0 Y0\nG1 X10 F100\nY10\nX0\nY0"));
    const ToolpathCamera camera = fittedCamera(path, ToolpathCamera::View::Top);
    // moveAt returns the move index within 6 px of the point, or -1. Three pixels right of the
    // right edge gives move 2, the top edge's middle gives move 3, and the square's centre lies
    // beyond the tolerance from every edge.
    QCOMPARE(ToolpathRenderer::moveAt(path, camera, camera.project({10, 5, 0}) + QPointF(3, 0), 6), 2);
    QCOMPARE(ToolpathRenderer::moveAt(path, camera, camera.project({5, 10, 0}), 6), 3);
    QCOMPARE(ToolpathRenderer::moveAt(path, camera, camera.project({5, 5, 0}), 6), -1);
}

void TestToolpathView::viewFollowsTheCaretAndAClickChoosesALine()
{
    TextDocument document;
    document.setLines({QStringLiteral("(QUADRAT)"), QStringLiteral("G0 X0 Y0"), QStringLiteral("G1 X10 F100"),
                       QStringLiteral("Y10"), QStringLiteral("X0"), QStringLiteral("Y0")});
    ToolpathView view;
    view.resize(400, 400);
    // The spy is attached before setDocument so an early signal is not missed.
    QSignalSpy shown(&view, &ToolpathView::toolpathShown);
    view.setDocument(&document);
    view.show();
    QVERIFY(shown.wait(5000));
    QCOMPARE(view.toolpath().moves.size(), size_t(5));
    // The expected figures: the X range 0 to 10, and 40 mm of feed from four 10 mm edges. At F100
    // mm/min that is 0.4 min, which is the 0:00:24 below. The text uses a decimal comma.
    QVERIFY2(view.statusText().contains(QStringLiteral("X 0,000 … 10,000")), qPrintable(view.statusText()));
    QVERIFY2(view.statusText().contains(QStringLiteral("Vorschub 40,0 mm")), qPrintable(view.statusText()));
    QVERIFY2(view.statusText().contains(QStringLiteral("0:00:24")), qPrintable(view.statusText()));

    // Caret to picture: the block's move is the current one; a comment line has none.
    view.setCurrentLine(3);
    QCOMPARE(view.canvas()->currentMoves(), std::make_pair(2, 3));
    view.setCurrentLine(0);
    // A line without a move gives the empty range (0,0).
    QCOMPARE(view.canvas()->currentMoves(), std::make_pair(0, 0));

    // Picture to caret: a click on the top edge (line 4) chooses that line.
    QSignalSpy chosen(&view, &ToolpathView::lineChosen);
    const QPoint onTopEdge = view.canvas()->camera().project({5, 10, 0}).toPoint();
    QTest::mouseClick(view.canvas(), Qt::LeftButton, {}, onTopEdge);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 4);
    QCOMPARE(view.canvas()->currentMoves(), std::make_pair(3, 4));
    // A click beside the path chooses nothing; a drag from the path orbits into the 3D view
    // and chooses nothing either.
    QTest::mouseClick(view.canvas(), Qt::LeftButton, {},
                      view.canvas()->camera().project({5, 5, 0}).toPoint());
    QCOMPARE(chosen.size(), 1);
    // Press, two moves and release form a drag that starts on the path; it orbits into the free
    // view instead of choosing a line.
    QTest::mousePress(view.canvas(), Qt::LeftButton, {}, onTopEdge);
    QTest::mouseMove(view.canvas(), onTopEdge + QPoint(20, 5));
    QTest::mouseMove(view.canvas(), onTopEdge + QPoint(40, 10));
    QTest::mouseRelease(view.canvas(), Qt::LeftButton, {}, onTopEdge + QPoint(40, 10));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(view.canvas()->camera().view(), ToolpathCamera::View::Free);
    QVERIFY(view.findChild<QAbstractButton *>(QStringLiteral("freeViewButton"))->isChecked());
    // A fixed view again from its button.
    view.findChild<QAbstractButton *>(QStringLiteral("topViewButton"))->click();
    QCOMPARE(view.canvas()->camera().view(), ToolpathCamera::View::Top);
}

void TestToolpathView::problemsListedWithTheirLines()
{
    TextDocument document;
    // The G2 end point lies 5 from the centre while the radius is 10, so line index 1 fails; line
    // index 2 holds an M98 call.
    document.setLines(
        {QStringLiteral("G0 X10"), QStringLiteral("G2 X0 Y5 I-10 F100"), QStringLiteral("M98 P100")});
    ToolpathView view;
    QSignalSpy shown(&view, &ToolpathView::toolpathShown);
    view.setDocument(&document);
    view.show();
    QVERIFY(shown.wait(5000));
    auto *list = view.findChild<QListWidget *>(QStringLiteral("toolpathProblemList"));
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->count(), 2);
    // The list numbers lines from one, so "Zeile 2" is index 1.
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Zeile 2: Kreisendpunkt")));
    QVERIFY(list->item(1)->text().startsWith(QStringLiteral("Zeile 3: Unterprogrammaufruf")));
    QSignalSpy chosen(&view, &ToolpathView::lineChosen);
    emit list->itemClicked(list->item(1));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 2);
}

void TestToolpathView::editsAreDrawnAgain()
{
    TextDocument document;
    document.setLines({QStringLiteral("G0 X10")});
    ToolpathView view;
    QSignalSpy shown(&view, &ToolpathView::toolpathShown);
    view.setDocument(&document);
    // Hidden, it interprets nothing; shown, it does.
    QTest::qWait(600);
    QCOMPARE(shown.size(), 0);
    view.show();
    QVERIFY(shown.wait(5000));
    // setLines alone does not notify the view, so programChanged is called directly, twice in a
    // row.
    document.setLines({QStringLiteral("G0 X10"), QStringLiteral("G1 Y20 F100")});
    view.programChanged();
    view.programChanged(); // a burst of edits: one interpretation after the pause
    QVERIFY(shown.wait(5000));
    QCOMPARE(view.toolpath().moves.size(), size_t(2));
    QTest::qWait(600);
    // Two signals in total: one from showing and one for the burst.
    QCOMPARE(shown.size(), 2);
}

QTEST_MAIN(TestToolpathView)
#include "tst_ToolpathView.moc"
