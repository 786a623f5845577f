// Harness for the toolpath interpreter: any program bytes, ISO or Heidenhain.

#include "FuzzHarnesses.h"
#include "editing/ToolpathInterpreter.h"

#include <QByteArrayView>

#include <cmath>

int FuzzToolpath(const uint8_t *data, size_t size)
{
    const QByteArrayView program(reinterpret_cast<const char *>(data), qsizetype(size));
    const Toolpath path = ToolpathInterpreter::interpret(program);
    // The moves cover the points in order, each from the last point of the one before.
    quint32 lastPoint = 0;
    int line = 0;
    for (const ToolpathMove &move : path.moves) {
        FuzzCheck(move.lastPoint > lastPoint && move.lastPoint < path.points.size(),
                  "moves cover the points in order");
        FuzzCheck(move.line >= line, "moves come in line order");
        lastPoint = move.lastPoint;
        line = move.line;
    }
    FuzzCheck(path.moves.empty() || lastPoint + 1 == path.points.size(), "every point belongs to a move");
    // Arcs are split into at most 360 chords: a short program cannot make a huge path.
    FuzzCheck(path.points.size() <= 1 + 360 * (size + 1), "points bounded by the program's size");
    FuzzCheck(std::isfinite(path.rapidLength) && std::isfinite(path.feedLength) && path.seconds >= 0,
              "the figures are numbers");
    for (const ToolpathProblem &problem : path.problems)
        FuzzCheck(problem.line >= 0 && !problem.text.isEmpty(), "problems name their line");
    return 0;
}
