#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

// A point of the toolpath in millimetres, in the program's coordinates. Floats are enough
// for a picture (a micrometre on a 10 m part) and halve the memory of a big program.
struct ToolpathPoint
{
    float x = 0;
    float y = 0;
    float z = 0;
};

// One move of the tool: a straight line or an arc (tessellated into short chords) from the
// end of the move before to its own last point.
struct ToolpathMove
{
    enum Kind : quint8 { Rapid, Feed, Arc };

    quint32 lastPoint = 0; // index of the move's last point; it starts at the last point before it
    qint32 line = 0;       // the program line (from 0) that commanded the move
    float feed = 0;        // mm/min; 0 for rapids and where no feed was given
    Kind kind = Feed;
    bool isRapid() const { return kind == Rapid; }
};

// What the interpreter could not draw, or drew only in part, with the line it found it on.
struct ToolpathProblem
{
    int line = 0; // from 0
    QString text;
};

// The toolpath of one NC program: the points of all moves in program order, the moves, the
// problems met, and the figures of the whole path. Point 0 is where the tool starts.
class Toolpath
{
public:
    std::vector<ToolpathPoint> points{ToolpathPoint{}};
    std::vector<ToolpathMove> moves;
    std::vector<ToolpathProblem> problems;
    // Problems beyond those kept (a program with the same fault in every block).
    int droppedProblems = 0;

    ToolpathPoint minimum;
    ToolpathPoint maximum;
    double rapidLength = 0; // mm
    double feedLength = 0;  // mm
    double seconds = 0;     // estimated machining time: feeds, rapids at the assumed rate, dwells

    bool isEmpty() const { return moves.empty(); }
    // The first point of move `index`.
    quint32 firstPoint(size_t index) const { return index == 0 ? 0 : moves[index - 1].lastPoint; }
    // The first move commanded by `line` or, when that line has none, the last move before
    // it; -1 when no move comes at or before it.
    int moveAtLine(int line) const;
    // The moves of `line`: [first, end); empty when the line commands none.
    std::pair<int, int> movesOfLine(int line) const;
    // Bytes the path takes in memory (its vectors' capacities).
    size_t memoryBytes() const;
};
