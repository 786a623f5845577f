// Draws the toolpath of a large CAM program and prints the times and the memory, beside
// `wc -l` reading the same file as the floor.
//
//   bench_toolpath [file]      (without a file: a 20 MB, about 600,000-block surface finish)
//
// Goals: the first picture under 1.5 s after the program is in the editor, the editor's
// event loop never held up long while the path is interpreted, frames while orbiting at
// 30 per second or better on the software renderer, the path in memory below twice the file.

#include "BenchSupport.h"
#include "editing/ToolpathInterpreter.h"
#include "editing/gui/TextFileEditor.h"
#include "editing/gui/ToolpathCanvas.h"
#include "editing/gui/ToolpathRenderer.h"
#include "editing/gui/ToolpathView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// A 3D surface finished in rows as a CAM system writes it: G1 blocks with block numbers and
// three axes, a half circle at the end of every row, a retract and a rapid every 40 rows.
// Cr Lf, until the file holds `bytes`.
void WriteProgram(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray out;
    out += "%\r\nO2000 (SCHLICHTEN FLAECHE)\r\nN10 G17 G21 G90 G54\r\nN20 T1 M6\r\nN30 S12000 M3\r\n"
           "N40 G0 X0 Y0 Z5\r\nN50 G1 Z0 F2000\r\n";
    qint64 written = 0;
    int n = 60;
    const int pointsPerRow = 1000;
    const double step = 0.25, rowStep = 0.5;
    for (int row = 0; written + out.size() < bytes; ++row) {
        const double y = row * rowStep;
        const bool forward = row % 2 == 0;
        for (int i = 1; i <= pointsPerRow; ++i) {
            const double x = (forward ? i : pointsPerRow - i) * step;
            const double z = -2 + 1.5 * std::sin(x / 10) * std::cos(y / 10) + 0.01 * ((i * 7919 + row) % 13);
            out += "N" + QByteArray::number(n) + " X" + QByteArray::number(x, 'f', 3) + " Y" +
                   QByteArray::number(y, 'f', 3) + " Z" + QByteArray::number(z, 'f', 3) + "\r\n";
            n += 10;
        }
        const double xEnd = forward ? pointsPerRow * step : 0;
        out += "N" + QByteArray::number(n) + (forward ? " G3 X" : " G2 X") +
               QByteArray::number(xEnd, 'f', 3) + " Y" + QByteArray::number(y + rowStep, 'f', 3) + " I0 J" +
               QByteArray::number(rowStep / 2, 'f', 3) + "\r\nG1\r\n";
        n += 10;
        if (row % 40 == 39) {
            out += "N" + QByteArray::number(n) + " G0 Z5\r\nN" + QByteArray::number(n + 10) + " X" +
                   QByteArray::number(xEnd, 'f', 3) + " Y" + QByteArray::number(y + rowStep, 'f', 3) +
                   "\r\nN" + QByteArray::number(n + 20) + " G1 Z-1 F800\r\nF2000\r\n";
            n += 30;
        }
        if (out.size() > (1 << 20)) {
            file.write(out);
            written += out.size();
            out.clear();
        }
    }
    out += "M30\r\n%\r\n";
    file.write(out);
}

double Seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

void SendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("flaeche.nc"));
    if (argc <= 1)
        WriteProgram(path, 20'000'000);
    const qint64 bytes = QFileInfo(path).size();

    // The floor: wc -l over the same (cached) file.
    const double wcSeconds = Bench::BestCommandSeconds(3, QStringLiteral("wc -l '%1' >/dev/null").arg(path));

    // The interpreter alone over the file's bytes.
    QByteArray program;
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        program = file.readAll();
    }
    Toolpath path20;
    const double interpretSeconds =
        Bench::BestSeconds(3, [&] { path20 = ToolpathInterpreter::interpret(program); });
    program.clear();
    program.squeeze();
    const double pathBytes = double(path20.memoryBytes());
    const size_t moves = path20.moves.size();
    const size_t points = path20.points.size();
    const size_t problems = path20.problems.size();

    // The program in the editor and the view beside it, as in the main window.
    TextFileEditor editor;
    editor.resize(600, 700);
    editor.show();
    if (!editor.loadFile(path))
        return 1;
    QApplication::processEvents();
    const long before = Bench::ResidentKiB();
    ToolpathView view;
    view.resize(1000, 760);
    QObject::connect(&editor, &TextFileEditor::contentChanged, &view, &ToolpathView::programChanged);

    // Time to the first picture, and how long the event loop was held up meanwhile (a 5 ms
    // timer notes the longest gap between its ticks).
    QElapsedTimer timer, sinceTick;
    double longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QEventLoop loop;
    QObject::connect(&view, &ToolpathView::toolpathShown, &loop, &QEventLoop::quit);
    timer.start();
    sinceTick.start();
    ticker.start();
    view.setDocument(&editor.document());
    view.show(); // interprets at once when shown
    loop.exec();
    ticker.stop();
    view.canvas()->repaint();
    const double firstPicture = Seconds(timer);
    const long peakAbove = long(Bench::PeakResidentBytes() / 1024) - before;

    // Orbiting: a drag across the picture, each mouse movement painted at once. The first
    // frames settle the level of detail; the mean of the rest is the figure.
    ToolpathCanvas *canvas = view.canvas();
    const QPoint centre = canvas->rect().center();
    SendMouse(canvas, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    double dragMs = 0, dragWorst = 0;
    const int settle = 10, frames = 60;
    for (int i = 1; i <= settle + frames; ++i) {
        SendMouse(canvas, QEvent::MouseMove, centre + QPoint(6 * i, 2 * i), Qt::NoButton, Qt::LeftButton);
        canvas->repaint();
        if (i > settle) {
            dragMs += canvas->lastFrameMs();
            dragWorst = std::max(dragWorst, canvas->lastFrameMs());
        }
    }
    dragMs /= frames;
    SendMouse(canvas, QEvent::MouseButtonRelease,
              centre + QPoint(6 * (settle + frames), 2 * (settle + frames)), Qt::LeftButton, Qt::NoButton);
    // The full-detail picture when the drag has come to rest, then the caret moving in the
    // editor: a new current block drawn on top of the kept picture.
    {
        QEventLoop rest;
        QTimer::singleShot(400, &rest, &QEventLoop::quit);
        rest.exec();
    }
    canvas->repaint();
    const double keptMs = canvas->lastFrameMs();
    double caretMs = 0;
    for (int line = 1000; line < 1010; ++line) {
        view.setCurrentLine(line);
        canvas->repaint();
        caretMs = std::max(caretMs, canvas->lastFrameMs());
    }
    ToolpathRenderer renderer;
    QImage image(canvas->size(), QImage::Format_RGB32);
    double imageMs = 1e9;
    for (int i = 0; i < 5; ++i) {
        canvas->camera().orbit(5, 1);
        QPainter painter(&image);
        QElapsedTimer frame;
        frame.start();
        renderer.paint(painter, view.toolpath(), canvas->camera(), ToolpathRenderer::Options{});
        imageMs = std::min(imageMs, frame.nsecsElapsed() / 1e6);
    }

    const double mb = bytes / 1e6;
    std::printf("file                  %.1f MB, %d lines; %zu moves, %zu points, %zu problems\n", mb,
                editor.document().lineCount(), moves, points, problems);
    std::printf("wc -l                 %8.3f s\n", wcSeconds);
    std::printf("interpret             %8.3f s   (%.1fx wc -l, %.0f MB/s)\n", interpretSeconds,
                interpretSeconds / wcSeconds, mb / interpretSeconds);
    std::printf("first picture         %8.3f s   goal < 1.5 s (text copied, interpreted in the background, "
                "painted)\n",
                firstPicture);
    std::printf("event loop held up    %8.1f ms  at most, while interpreting\n", longestStall);
    std::printf("frame while orbiting  %8.1f ms   mean (worst %.1f ms), %.0f frames/s; %d x %d px\n", dragMs,
                dragWorst, 1000 / dragMs, canvas->width(), canvas->height());
    std::printf(
        "frame at full detail  %8.1f ms   (into an image; the widget keeps it: %.1f ms to show it again)\n",
        imageMs, keptMs);
    std::printf("caret to another block %7.1f ms   at most (the kept picture and the block on top)\n",
                caretMs);
    std::printf("path in memory        %8.1f MB   %.2fx file\n", pathBytes / 1e6, pathBytes / bytes);
    std::printf("process peak          %8.1f MB   above the editor with the program, %.2fx file\n",
                peakAbove / 1024.0, peakAbove * 1024.0 / bytes);

    Bench::Figure(QStringLiteral("toolpath: interpret 20 MB program (s)"), interpretSeconds,
                  QStringLiteral("wc -l"), wcSeconds, QStringLiteral("s"), QStringLiteral("-"),
                  problems == 0);
    Bench::Figure(QStringLiteral("toolpath: first picture of a 20 MB program (s)"), firstPicture,
                  QStringLiteral("-"), 0, QStringLiteral("s"), QStringLiteral("< 1.5 s"), firstPicture < 1.5);
    Bench::Figure(QStringLiteral("toolpath: event loop held up while interpreting (ms)"), longestStall,
                  QStringLiteral("-"), 0, QStringLiteral("ms"), QStringLiteral("< 100 ms"),
                  longestStall < 100);
    Bench::Figure(QStringLiteral("toolpath: frame while orbiting (ms)"), dragMs,
                  QStringLiteral("30 frames/s"), 1000.0 / 30, QStringLiteral("ms"),
                  QStringLiteral("<= 33.3 ms"), dragMs <= 1000.0 / 30);
    Bench::Figure(QStringLiteral("toolpath: frame at full detail (ms)"), imageMs, QStringLiteral("-"), 0,
                  QStringLiteral("ms"), QStringLiteral("-"), true);
    Bench::Figure(QStringLiteral("toolpath: frame for the caret on another block (ms)"), caretMs,
                  QStringLiteral("-"), 0, QStringLiteral("ms"), QStringLiteral("< 16 ms"), caretMs < 16);
    Bench::Figure(QStringLiteral("toolpath: path memory / file size"), pathBytes / bytes,
                  QStringLiteral("file"), 1.0, QStringLiteral("x"), QStringLiteral("< 2x"),
                  pathBytes < 2.0 * bytes);
    Bench::Figure(QStringLiteral("toolpath: process peak above the open program / file size"),
                  peakAbove * 1024.0 / bytes, QStringLiteral("file"), 1.0, QStringLiteral("x"),
                  QStringLiteral("-"), true);
    const bool ok = firstPicture < 1.5 && dragMs <= 1000.0 / 30 && caretMs < 16 && pathBytes < 2.0 * bytes &&
                    problems == 0;
    return ok ? 0 : 2;
}
