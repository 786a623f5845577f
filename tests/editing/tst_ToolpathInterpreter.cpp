/*
 * Tests ToolpathInterpreter::interpret, which turns NC program bytes into a Toolpath of points,
 * moves, problems and summary figures. The helper describe() reduces a path to one token per move,
 * giving its kind and last point. problemsOf() lists problems by zero-based line number for
 * failure messages. Data-driven tests cover linear and modal moves, units, comments, drilling
 * cycles and a second dialect with numbered L, C, CC and CR blocks. Arcs are checked by end point
 * and by one point they pass; problems are checked by line and text prefix. Further tests check
 * lengths, extents, time estimates, line-to-move lookup, line endings and the block-skip setting.
 */
#include "editing/ToolpathInterpreter.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

Toolpath interpret(const QString &program)
{
    // toLatin1 maps each character to one byte, so the interpreter sees the program as bytes; this
    // overload is called without Settings.
    return ToolpathInterpreter::interpret(program.toLatin1());
}

// The moves as "R(x,y,z)" (rapid), "F(...)" (feed line) or "A(...)" (arc), by their last point.
QString describe(const Toolpath &path)
{
    QStringList moves;
    for (const ToolpathMove &move : path.moves) {
        // A move is identified only by its last point, an index into the shared points array.
        const ToolpathPoint &p = path.points[move.lastPoint];
        // Any kind other than Rapid or Feed is printed as "A".
        const QString kind = move.kind == ToolpathMove::Rapid  ? QStringLiteral("R")
                             : move.kind == ToolpathMove::Feed ? QStringLiteral("F")
                                                               : QStringLiteral("A");
        // Rounds to three decimals, so float noise such as 25.4000001 prints as 25.4. It also
        // folds -0 and values like -0.0004 to 0, so "-0" never appears; 'g' drops trailing zeros,
        // printing 10.0 as "10".
        auto number = [](float v) {
            const double rounded = std::round(double(v) * 1000) / 1000;
            return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 10);
        };
        moves << kind + QStringLiteral("(%1,%2,%3)").arg(number(p.x), number(p.y), number(p.z));
    }
    return moves.join(QLatin1Char(' '));
}

// A point of the tables: x, y, z in mm.
using Point = QList<double>;
Point P(double x, double y, double z)
{
    return {x, y, z};
}
// Euclidean distance in mm; q must hold at least three values.
double distance(const ToolpathPoint &p, const Point &q)
{
    return std::hypot(p.x - q[0], p.y - q[1], p.z - q[2]);
}

QString problemsOf(const Toolpath &path)
{
    QStringList lines;
    for (const ToolpathProblem &problem : path.problems)
        lines << QStringLiteral("%1: %2").arg(problem.line).arg(problem.text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestToolpathInterpreter : public QObject
{
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void arcs_data();
    void arcs();
    void problems_data();
    void problems();
    void figures();
    void timeEstimate_data();
    void timeEstimate();
    void movesByLine();
    void lineEnds();
    void blockSkipCanBeOff();
};

void TestToolpathInterpreter::moves_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("G0") << "G0 X10"
                        << "R(10,0,0)";
    QTest::newRow("G1") << "G1 X10 Y5 F100"
                        << "F(10,5,0)";
    QTest::newRow("G00 and G01 with zeros") << "G00 X1\nG01 Y2 F1"
                                            << "R(1,0,0) F(1,2,0)";
    QTest::newRow("modal motion and axes") << "G1 X10 F100\nY5\nZ-1"
                                           << "F(10,0,0) F(10,5,0) F(10,5,-1)";
    // Under G91 each axis word adds to the position: X10 on the second line moves from 10 to 20,
    // and Y5 from 0 to 5.
    QTest::newRow("incremental G91") << "G91 G1 X10 F100\nX10 Y5"
                                     << "F(10,0,0) F(20,5,0)";
    QTest::newRow("back to absolute G90") << "G91 G0 X5\nG90 X1"
                                          << "R(5,0,0) R(1,0,0)";
    // Inch values are multiplied by 25.4.
    QTest::newRow("inch G20") << "G20 G0 X1"
                              << "R(25.4,0,0)";
    QTest::newRow("inch then mm G20 G21") << "G20 G0 X1\nG21 X1"
                                          << "R(25.4,0,0) R(1,0,0)";
    // G70 and G71 act like G20 and G21; after G71, Y2 is in mm while X keeps its 25.4.
    QTest::newRow("inch then mm G70 G71") << "G70 G0 X1\nG71 Y2"
                                          << "R(25.4,0,0) R(25.4,2,0)";
    QTest::newRow("comments") << "G0 X10 (Y20) ; Z5\n(G0 X99)\n; G0 X99"
                              << "R(10,0,0)";
    // With the default settings, both "/" and "/1" blocks are skipped.
    QTest::newRow("block skip") << "/G0 X10\n/1 G0 X10\nG0 Y5"
                                << "R(0,5,0)";
    QTest::newRow("block numbers") << "N10 G0 X1\nN20 G1 Y2 F1"
                                   << "R(1,0,0) F(1,2,0)";
    QTest::newRow("words without blanks") << "G0X10Y-2.5Z.5"
                                          << "R(10,-2.5,0.5)";
    QTest::newRow("decimal forms") << "G0 X10. Y+3 Z-.25"
                                   << "R(10,3,-0.25)";
    QTest::newRow("lower case") << "g0 x10 y2"
                                << "R(10,2,0)";
    // IC(5) moves by 5 relative to the current position, and AC(2) goes to 2 absolutely.
    QTest::newRow("Sinumerik IC and AC") << "G0 X=IC(5)\nX=AC(2) Y=3"
                                         << "R(5,0,0) R(2,3,0)";
    QTest::newRow("program start and number") << "%\nO1000\n:2000\nG0 X1\n%"
                                              << "R(1,0,0)";
    // Nothing after M30 moves.
    QTest::newRow("program end M30") << "G0 X1\nM30\nG0 X5"
                                     << "R(1,0,0)";
    QTest::newRow("program end M2 in a block") << "G0 X1 M2\nG0 X5"
                                               << "R(1,0,0)";
    // A block containing a word the interpreter cannot read is dropped whole, so its X10 never
    // happens and Y1 starts from X5.
    QTest::newRow("block with an unknown word left out") << "G0 X5\nG0 X10 Y=R1\nG0 Y1"
                                                         << "R(5,0,0) R(5,1,0)";
    // Under G4 the X word is a dwell time, not a target.
    QTest::newRow("dwell X is no axis") << "G0 X5\nG4 X2\nG1 Y1 F10"
                                        << "R(5,0,0) F(5,1,0)";
    QTest::newRow("harmless G codes") << "G17 G40 G49 G54 G64 G80 G94 G0 X1"
                                      << "R(1,0,0)";
    // Each hole is a rapid to X/Y at the current Z of 10, a rapid down to R 2, a feed to Z -3,
    // and, under G99, a rapid back to R. "X10" repeats the cycle at the new hole. After G80, Z
    // stays at 2.
    QTest::newRow("drilling G81 with G99")
        << "G0 Z10\nG99 G81 X5 Y5 Z-3 R2 F100\nX10\nG80\nG0 X0"
        << "R(0,0,10) R(5,5,10) R(5,5,2) F(5,5,-3) R(5,5,2) R(10,5,2) F(10,5,-3) R(10,5,2) R(0,5,2)";
    // G98 retracts to the Z the cycle started from, 10. The Q word adds no extra moves here.
    QTest::newRow("drilling G83 with G98") << "G0 Z10\nG98 G83 X5 Z-3 R2 Q1 F100\nG80"
                                           << "R(0,0,10) R(5,0,10) R(5,0,2) F(5,0,-3) R(5,0,10)";
    // Without G98 or G99 the retract goes back to the starting Z, as in the G1 row below. G84
    // makes that retract a feed move.
    QTest::newRow("tapping G84 leaves at feed") << "G0 Z5\nG84 X1 Z-3 R2 F100\nG80"
                                                << "R(0,0,5) R(1,0,5) R(1,0,2) F(1,0,-3) F(1,0,5)";
    // G1 ends the cycle, so "X2 Z0" is a plain feed.
    QTest::newRow("G1 ends a cycle") << "G0 Z5\nG81 X1 Z-3 R2 F100\nG1 X2 Z0"
                                     << "R(0,0,5) R(1,0,5) R(1,0,2) F(1,0,-3) R(1,0,5) F(2,0,0)";
    // FMAX makes only its own block rapid; the next L feeds at F200. IX+5 adds 5 to 10, giving 15.
    // BEGIN PGM and TOOL CALL make no moves.
    QTest::newRow("Heidenhain L, FMAX for one block, IX")
        << "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n2 L X+10 Y+0 R0 FMAX\n3 L IX+5 F200\n4 L Z-2\n5 END PGM "
           "T MM"
        << "R(10,0,0) F(15,0,0) F(15,0,-2)";
    QTest::newRow("Heidenhain inch") << "0 BEGIN PGM T INCH\n1 L X+1 FMAX"
                                     << "R(25.4,0,0)";
    // Both ";" and "*" start a comment in this dialect, so only the first L is drawn.
    QTest::newRow("Heidenhain comments") << "1 L X+1 FMAX ; L X+5\n2 * - L X+7\n3 ;L X+9"
                                         << "R(1,0,0)";
    QTest::newRow("Heidenhain ends at END PGM") << "1 L X+1 FMAX\n2 END PGM T MM\n3 L X+5 FMAX"
                                                << "R(1,0,0)";
}

void TestToolpathInterpreter::moves()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(describe(interpret(program)), expected);
}

void TestToolpathInterpreter::arcs_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<Point>("end");
    QTest::addColumn<Point>("via"); // a point the arc passes

    QTest::newRow("G2 by centre") << "G0 X10\nG2 X-10 I-10 F100" << P(-10, 0, 0) << P(0, -10, 0);
    QTest::newRow("G3 by centre") << "G0 X10\nG3 X-10 I-10 F100" << P(-10, 0, 0) << P(0, 10, 0);
    QTest::newRow("G02 by centre, J too") << "G0 X10\nG02 X0 Y10 I-10 J0 F100" << P(0, 10, 0) << P(0, -10, 0);
    // A positive R picks the shorter arc, a quarter passing 10·cos 45° = 7.071 on each axis.
    QTest::newRow("G2 by radius") << "G0 X10\nG2 X0 Y-10 R10 F100" << P(0, -10, 0) << P(7.071, -7.071, 0);
    // A negative R picks the longer arc: its centre moves to (10,-10), and three quarters of the
    // circle pass through (20,-10).
    QTest::newRow("G2 by radius over half a circle")
        << "G0 X10\nG2 X0 Y-10 R-10 F100" << P(0, -10, 0) << P(20, -10, 0);
    QTest::newRow("G3 by radius") << "G0 X10\nG3 X0 Y10 R10 F100" << P(0, 10, 0) << P(7.071, 7.071, 0);
    // With no end words the end equals the start, giving a full circle.
    QTest::newRow("full circle") << "G0 X10\nG3 I-10 F100" << P(10, 0, 0) << P(-10, 0, 0);
    QTest::newRow("full circle with the end given")
        << "G0 X10\nG2 X10 Y0 I-10 F100" << P(10, 0, 0) << P(-10, 0, 0);
    // Z changes in step with the angle, so halfway round, at (-10,0), Z is -2.5.
    QTest::newRow("helix") << "G0 X10\nG3 X10 I-10 Z-5 F100" << P(10, 0, -5) << P(-10, 0, -2.5);
    QTest::newRow("incremental arc") << "G0 X10\nG91 G2 X-20 I-10 F100" << P(-10, 0, 0) << P(0, -10, 0);
    QTest::newRow("plane G18") << "G18 G0 X10\nG2 X-10 I-10 F100" << P(-10, 0, 0) << P(0, 0, 10);
    QTest::newRow("plane G18 by K") << "G18 G0 Z10\nG3 Z-10 K-10 F100" << P(0, 0, -10) << P(10, 0, 0);
    QTest::newRow("plane G19") << "G19 G0 Y10\nG3 Y-10 J-10 F100" << P(0, -10, 0) << P(0, 0, 10);
    QTest::newRow("absolute centre G90.1")
        << "G90.1 G0 X10\nG2 X-10 I0 J0 F100" << P(-10, 0, 0) << P(0, -10, 0);
    // G2 stays in force: the third line is another R10 arc, from (0,-10) to (-10,0).
    QTest::newRow("modal G2") << "G0 X10\nG2 X0 Y-10 R10 F100\nX-10 Y0 R10" << P(-10, 0, 0)
                              << P(-7.071, -7.071, 0);
    QTest::newRow("inch arc") << "G20 G0 X1\nG3 X-1 I-1 F10" << P(-25.4, 0, 0) << P(0, 25.4, 0);
    // CR= works as the radius word, like R.
    QTest::newRow("Sinumerik CR=") << "G0 X10\nG2 X0 Y-10 CR=10 F100" << P(0, -10, 0) << P(7.071, -7.071, 0);
    // CC sets the centre for the following C. DR- draws the arc clockwise, through (0,-10); the
    // DR+ row runs counterclockwise.
    QTest::newRow("Heidenhain CC and C DR-")
        << "1 L X+10 Y+0 FMAX\n2 CC X+0 Y+0\n3 C X-10 Y+0 DR- F100" << P(-10, 0, 0) << P(0, -10, 0);
    QTest::newRow("Heidenhain C DR+")
        << "1 L X+10 Y+0 FMAX\n2 CC X+0 Y+0\n3 C X-10 Y+0 DR+ F100" << P(-10, 0, 0) << P(0, 10, 0);
    QTest::newRow("Heidenhain full circle")
        << "1 L X+10 Y+0 FMAX\n2 CC X+0 Y+0\n3 C X+10 Y+0 DR+ F100" << P(10, 0, 0) << P(-10, 0, 0);
    // IX-10 is taken from the current position (10,0), putting the centre at the origin.
    QTest::newRow("Heidenhain incremental CC")
        << "1 L X+10 Y+0 FMAX\n2 CC IX-10\n3 C X-10 DR- F100" << P(-10, 0, 0) << P(0, -10, 0);
    // As with R in G2, a negative radius here takes the longer arc, through (20,-10).
    QTest::newRow("Heidenhain CR R-")
        << "1 L X+10 Y+0 FMAX\n2 CR X+0 Y-10 R-10 DR- F100" << P(0, -10, 0) << P(20, -10, 0);
    QTest::newRow("Heidenhain CR R+")
        << "1 L X+10 Y+0 FMAX\n2 CR X+0 Y-10 R+10 DR- F100" << P(0, -10, 0) << P(7.071, -7.071, 0);
    // CT continues the previous line's +X direction: from (10,0) to (20,10) around the centre
    // (10,10), passing (10+7.071, 10-7.071).
    QTest::newRow("Heidenhain CT") << "1 L X+0 Y+0 FMAX\n2 L X+10 F100\n3 CT X+20 Y+10" << P(20, 10, 0)
                                   << P(17.071, 2.929, 0);
    // With the tool axis Y the arc lies in the XZ plane, so C with DR- passes Z +10.
    QTest::newRow("Heidenhain tool axis Y")
        << "1 TOOL CALL 1 Y\n2 L X+10 Z+0 FMAX\n3 CC X+0 Z+0\n4 C X-10 DR- F100" << P(-10, 0, 0)
        << P(0, 0, 10);
}

void TestToolpathInterpreter::arcs()
{
    QFETCH(QString, program);
    QFETCH(Point, end);
    QFETCH(Point, via);
    const Toolpath path = interpret(program);
    // The problem list doubles as the failure message when any problem is reported.
    QVERIFY2(path.problems.empty(), qPrintable(problemsOf(path)));
    QVERIFY(!path.moves.empty());
    const size_t last = path.moves.size() - 1;
    QCOMPARE(path.moves[last].kind, ToolpathMove::Arc);
    const ToolpathPoint &p = path.points[path.moves[last].lastPoint];
    // The last move must end within 0.001 mm of the expected point.
    QVERIFY2(distance(p, end) < 1e-3, qPrintable(describe(path)));
    double nearest = 1e9;
    // Arcs are stored as runs of points. Every point of the last move, from firstPoint(last) to
    // lastPoint inclusive, is checked, and the nearest must lie within 0.5 mm of the via point.
    for (quint32 i = path.firstPoint(last); i <= path.moves[last].lastPoint; ++i) {
        const ToolpathPoint &q = path.points[i];
        nearest = std::min(nearest, distance(q, via));
    }
    QVERIFY2(nearest < 0.5, qPrintable(QStringLiteral("nearest point %1 mm away").arg(nearest)));
}

void TestToolpathInterpreter::problems_data()
{
    QTest::addColumn<QString>("program");
    // Problem lines are zero-based, and only the start of each text is compared.
    QTest::addColumn<QString>("expected"); // "line: start of the text" for each problem
    QTest::addColumn<QString>("moves");

    // An arc whose end is off its circle is reported and drawn as a straight feed move.
    QTest::newRow("arc end not on its circle") << "G0 X10\nG2 X0 Y5 I-10 F100"
                                               << "1: Kreisendpunkt liegt nicht auf dem Kreis"
                                               << "R(10,0,0) F(0,5,0)";
    QTest::newRow("radius too small") << "G0 X0\nG2 X20 R5 F100"
                                      << "1: Radius 5.000 reicht nicht"
                                      << "R(0,0,0) F(20,0,0)";
    // A full circle given by radius is reported and draws no move at all.
    QTest::newRow("full circle by radius") << "G0 X10\nG2 X10 R5 F100"
                                           << "1: Vollkreis mit Radius"
                                           << "R(10,0,0)";
    // An arc without a centre is reported and drawn as a straight feed move.
    QTest::newRow("arc without centre") << "G0 X10\nG2 X0 F100"
                                        << "1: Kreis ohne Mittelpunkt"
                                        << "R(10,0,0) F(0,0,0)";
    // The block with the unknown G is dropped, so only the first line moves.
    QTest::newRow("unknown G") << "G1 X10 F100\nG65 P9000"
                               << "1: G65 unbekannt"
                               << "F(10,0,0)";
    QTest::newRow("macro") << "#100=5\nG0 X1"
                           << "0: Unbekanntes Wort „#100=5“"
                           << "R(1,0,0)";
    QTest::newRow("Sinumerik cycle") << "G0 X1\nCYCLE81(10,0,2,-5)"
                                     << "1: Unbekanntes Wort „CYCLE81(10,0,2,-5)“"
                                     << "R(1,0,0)";
    // An empty moves string means the path has no moves.
    QTest::newRow("subprogram call") << "M98 P1000"
                                     << "0: Unterprogrammaufruf M98"
                                     << "";
    QTest::newRow("rotary axis") << "G0 X1 A90"
                                 << "0: Achse A"
                                 << "R(1,0,0)";
    QTest::newRow("rotation") << "G68 X0 Y0 R45\nG0 X1"
                              << "0: G68 (Polarkoordinaten"
                              << "R(1,0,0)";
    QTest::newRow("work offset by G92") << "G92 X10\nG0 X1"
                                        << "0: G92 (Nullpunkt"
                                        << "R(1,0,0)";
    QTest::newRow("reference point") << "G28 X0 Y0"
                                     << "0: G28"
                                     << "";
    QTest::newRow("missing feed") << "G1 X10\nX20"
                                  << "0: Vorschub fehlt"
                                  << "F(10,0,0) F(20,0,0)";
    QTest::newRow("after the end") << "G0 X1\nM30\n%\nG0 X5\nG0 X6"
                                   << "3: Nach dem Programmende"
                                   << "R(1,0,0)";
    // Without the second dialect's block words, a leading bare number is an unknown word, and its
    // whole block is dropped.
    QTest::newRow("ISO block after a number") << "10 G1 X5 F100\nG0 Y1"
                                              << "0: Unbekanntes Wort „10“"
                                              << "R(0,1,0)";
    QTest::newRow("letter without number") << "G0 X"
                                           << "0: Unbekanntes Wort „X“"
                                           << "";
    QTest::newRow("Heidenhain call") << "1 L X+10 FMAX\n2 CALL LBL 1"
                                     << "1: Aufruf „CALL LBL 1“"
                                     << "R(10,0,0)";
    // A C without a prior CC is reported and drawn as a straight feed move.
    QTest::newRow("Heidenhain C without CC") << "1 C X+10 Y+0 DR+ F100"
                                             << "0: Kreis ohne Mittelpunkt CC"
                                             << "F(10,0,0)";
    // A C without DR is reported but still drawn as an arc.
    QTest::newRow("Heidenhain without DR") << "1 CC X+0 Y+0\n2 L X+10 FMAX\n3 C X-10 F100"
                                           << "2: Drehsinn DR fehlt"
                                           << "R(10,0,0) A(-10,0,0)";
    QTest::newRow("Heidenhain datum shift") << "1 CYCL DEF 7.0 NULLPUNKT\n2 CYCL DEF 7.1 X+10\n3 L X+1 FMAX"
                                            << "0: Zyklus 7.0 (Koordinaten-Umrechnung)"
                                            << "R(1,0,0)";
    QTest::newRow("Heidenhain polar") << "1 LP PR+10 PA+0"
                                      << "0: „LP“: nicht gezeichnet"
                                      << "";
    QTest::newRow("Heidenhain unknown word") << "1 L X+10 QX FMAX"
                                             << "0: Unbekanntes Wort „QX“"
                                             << "";
    QTest::newRow("Heidenhain cycle definition and call")
        << "1 CYCL DEF 200 BOHREN\nQ200=2 ;SICHERHEITS-ABST.\nQ201=-5\n3 CYCL CALL\n4 Q1 = 5"
        << "3: Zyklusaufruf\n4: Q-Parameter"
        << "";
}

void TestToolpathInterpreter::problems()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QFETCH(QString, moves);
    const Toolpath path = interpret(program);
    const QStringList want = expected.split(QLatin1Char('\n'));
    // Exactly as many problems as expected lines; a missing or extra problem fails here.
    QCOMPARE(int(path.problems.size()), want.size());
    for (int i = 0; i < want.size(); ++i) {
        const QString got =
            QStringLiteral("%1: %2").arg(path.problems[size_t(i)].line).arg(path.problems[size_t(i)].text);
        QVERIFY2(got.startsWith(want[i]), qPrintable(got));
    }
    QCOMPARE(describe(path), moves);
}

void TestToolpathInterpreter::figures()
{
    // A 10 mm square at Z 0, with a rapid approach and retract of 5 mm each.
    const Toolpath path = interpret(QStringLiteral("G0 X0 Y0 Z5\nG1 Z0 F100\nX10\nY10\nX0\nY0\nG0 Z5"));
    // Rapid: 5 mm down from the approach plus 5 mm back up. Feed: the 5 mm plunge plus 4 × 10 mm
    // of square.
    QCOMPARE(path.rapidLength, 10.0);
    QCOMPARE(path.feedLength, 45.0);
    QCOMPARE(path.minimum.x, 0.f);
    QCOMPARE(path.maximum.x, 10.f);
    QCOMPARE(path.maximum.y, 10.f);
    QCOMPARE(path.maximum.z, 5.f);
    // 45 mm at 100 mm/min and 10 mm at the assumed 10,000 mm/min.
    QVERIFY(std::abs(path.seconds - (27.0 + 0.06)) < 1e-9);
    // A full circle of radius 10 is 2·π·10 long.
    const Toolpath circle = interpret(QStringLiteral("G0 X10\nG3 I-10 F100"));
    // The arc length is exact within 1e-9 of 2·π·10, so it is computed from the circle rather than
    // summed over chords.
    QVERIFY(std::abs(circle.feedLength - 2 * std::numbers::pi * 10) < 1e-9);
    // Its extents are those of its chords: within the chord tolerance of the circle's.
    QVERIFY(std::abs(circle.minimum.x + 10) <= 0.011 && std::abs(circle.minimum.y + 10) <= 0.011);
    QVERIFY(std::abs(circle.maximum.y - 10) <= 0.011);
}

void TestToolpathInterpreter::timeEstimate_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<double>("seconds");
    QTest::newRow("feed per minute") << "G1 X100 F600" << 10.0;
    // G95 feed is per revolution: 0.1 mm × 1000 rev/min = 100 mm/min, so 100 mm takes 60 s.
    QTest::newRow("feed per revolution") << "G95 S1000 G1 X100 F0.1" << 60.0;
    // 1 inch at 1 inch/min takes one minute.
    QTest::newRow("inch feed") << "G20 G1 X1 F1" << 60.0;
    QTest::newRow("dwell P in ms") << "G4 P500" << 0.5;
    QTest::newRow("dwell X in s") << "G4 X2" << 2.0;
    // 1000 mm at 10,000 mm/min is 0.1 min, or 6 s.
    QTest::newRow("rapid at the assumed rate") << "G0 X1000" << 6.0;
    QTest::newRow("Heidenhain feed") << "1 L X+100 F600" << 10.0;
}

void TestToolpathInterpreter::timeEstimate()
{
    QFETCH(QString, program);
    QFETCH(double, seconds);
    const Toolpath path = interpret(program);
    QVERIFY2(std::abs(path.seconds - seconds) < 1e-6, qPrintable(QString::number(path.seconds)));
}

void TestToolpathInterpreter::movesByLine()
{
    // Lines 0..5: a comment, two moves, a line without a move, an arc, the end.
    const Toolpath path = interpret(QStringLiteral("(SQUARE)\nG0 X1\nG1 Y1 F10\nM8\nG2 X2 Y0 R1\nM30"));
    // moveAtLine gives the index of the move on that line. A line without a move gives the last
    // move before it, a line before any move gives -1, and a line past the end gives the last
    // move.
    QCOMPARE(path.moveAtLine(0), -1);
    QCOMPARE(path.moveAtLine(1), 0);
    QCOMPARE(path.moveAtLine(2), 1);
    QCOMPARE(path.moveAtLine(3), 1); // no move of its own: the one before it
    QCOMPARE(path.moveAtLine(4), 2);
    QCOMPARE(path.moveAtLine(99), 2);
    QCOMPARE(path.movesOfLine(4), std::make_pair(2, 3));
    QCOMPARE(path.movesOfLine(3), std::make_pair(2, 2));
    // A drilling cycle makes several moves on one line.
    const Toolpath cycle = interpret(QStringLiteral("G0 Z5\nG81 X1 Z-3 R2 F100"));
    QCOMPARE(cycle.movesOfLine(1), std::make_pair(1, 5));
    QCOMPARE(cycle.moveAtLine(1), 1);
}

void TestToolpathInterpreter::lineEnds()
{
    for (const char *program :
         {"G0 X1\r\nG0 X2\r\n\r\nG0 X3", "G0 X1\rG0 X2\r\rG0 X3", "G0 X1\nG0 X2\n\nG0 X3\n"}) {
        const Toolpath path = ToolpathInterpreter::interpret(QByteArrayView(program));
        QCOMPARE(path.moves.size(), size_t(3));
        QCOMPARE(path.moves[2].line, 3);
    }
}

void TestToolpathInterpreter::blockSkipCanBeOff()
{
    ToolpathInterpreter::Settings settings;
    // With block skip off, the slash is ignored and the X10 move is made.
    settings.skipSlashedBlocks = false;
    const Toolpath path = ToolpathInterpreter::interpret(QByteArrayView("/G0 X10\nG0 Y5"), settings);
    QCOMPARE(describe(path), QStringLiteral("R(10,0,0) R(10,5,0)"));
}

QTEST_GUILESS_MAIN(TestToolpathInterpreter)
#include "tst_ToolpathInterpreter.moc"
