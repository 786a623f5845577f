#pragma once

#include "editing/Toolpath.h"

#include <QByteArrayView>

#include <atomic>

// How the interpreter reads a program and estimates its time.
struct ToolpathSettings
{
    double rapidRate = 10000;     // mm/min, for the time estimate of rapid moves
    double chordTolerance = 0.01; // mm: how far an arc's chords may leave the arc
    bool skipSlashedBlocks = true;
    int maxProblems = 1000; // problems kept; more are only counted
};

// Turns an NC program into its toolpath, line by line, without a machine: ISO G-code as
// Fanuc, Haas and Sinumerik write it, and Heidenhain plain language.
//
// ISO: G0/G1/G2/G3 (arcs by I/J/K centre, incremental or with G90.1 absolute, or by R with
// R < 0 for more than half a circle; full circles; helices along the third axis), planes
// G17/G18/G19, G90/G91, G20/G21 and G70/G71, G94/G95, dwell G4, the drilling cycles
// G73/G74/G76/G81..G89 (drawn as their points: to the hole, down to the depth, back to
// G98/G99's level; G80 ends them), Sinumerik's CR= and X=IC()/AC(). Modal words carry over
// from block to block. Comments in parentheses and after ";" are left out, a block starting
// with "/" is skipped (block skip on) unless settings say otherwise. Positions start at 0.
//
// Heidenhain: L, CC, C, CR and CT with DR+/DR-, R+/R- and IX/IY/IZ, FMAX for one block,
// TOOL CALL's axis choosing the plane, BEGIN PGM's MM or INCH. A line starting with a block
// number and a blank ("5 L X+10"), or any line after "BEGIN PGM", is read this way.
//
// What it cannot follow is listed as a problem with its line and never drawn wrongly in
// silence: unknown words and functions, macros and parameters (the block is left out),
// arcs whose end is not on their circle or whose radius does not reach (drawn straight),
// subprogram calls, rotary axes, reference-point moves, cycles it does not know. After M2,
// M30 or END PGM nothing more is drawn.
class ToolpathInterpreter
{
public:
    using Settings = ToolpathSettings;

    ToolpathInterpreter() : ToolpathInterpreter(Settings{}) {}
    explicit ToolpathInterpreter(const Settings &settings);

    // The next line of the program (without its line end).
    void addLine(QByteArrayView line);
    // The path of the lines given so far, with its figures; the interpreter is spent then.
    Toolpath finish();

    // The whole program: lines end at Lf, Cr Lf or Cr. Stops early, with what it has, when
    // `cancel` becomes true (another interpretation replaces this one).
    static Toolpath interpret(QByteArrayView program, const Settings &settings = Settings{},
                              const std::atomic<bool> *cancel = nullptr);

private:
    struct Vec3
    {
        double v[3] = {0, 0, 0};
        double &operator[](int i) { return v[i]; }
        double operator[](int i) const { return v[i]; }
    };
    enum class Plane { XY, ZX, YZ };
    struct IsoBlock;

    // ---- ISO (ToolpathInterpreter.cpp) ----
    void interpretIso(const char *p, const char *end);
    void runIsoBlock(const IsoBlock &block);
    void runCycle(const IsoBlock &block, const Vec3 &target);

    // ---- Heidenhain plain language (ToolpathInterpreterHeidenhain.cpp) ----
    static bool looksLikeHeidenhain(const char *p, const char *end);
    void interpretHeidenhain(const char *p, const char *end);

    // ---- moves ----
    void lineTo(const Vec3 &target, bool rapid);
    // An arc in the current plane from the position to `target` around `centre` (only its
    // two plane coordinates count), clockwise or not; a full circle when `fullCircle` and the
    // end is the start. Lists a problem and draws a straight line when the end is not on the
    // circle.
    void arcTo(const Vec3 &target, const Vec3 &centre, bool clockwise, bool fullCircle);
    // The same with a radius: R > 0 up to half a circle, R < 0 more.
    void arcByRadius(const Vec3 &target, double radius, bool clockwise);
    void addTime(double lengthMm, bool rapid);
    void problem(const QString &text);
    int planeAxis(int which) const; // 0, 1: the plane's axes; 2: the axis normal to it
    double unitFactor() const { return m_inch ? 25.4 : 1.0; }

    Settings m_settings;
    Toolpath m_path;
    int m_line = -1;
    Vec3 m_position;
    Plane m_plane = Plane::XY;
    bool m_inch = false;
    bool m_incremental = false;
    bool m_absoluteArcCentre = false; // G90.1
    bool m_feedPerRevolution = false; // G95
    int m_motion = 0;                 // G0..G3
    int m_cycle = 0;                  // the drilling cycle's G number, 0 when none runs
    double m_feed = 0;                // as programmed, in mm/min or mm/rev
    double m_spindle = 0;             // rpm
    // Drilling cycles: the R level, the depth and where the tool returns to.
    double m_cycleR = 0;
    double m_cycleDepth = 0;
    bool m_cycleReturnToInitial = true; // G98
    double m_cycleInitial = 0;
    // Heidenhain: the plain-language program, the circle centre, the last rotation direction.
    bool m_heidenhain = false;
    Vec3 m_centre;
    bool m_hasCentre = false;
    bool m_inCycleDefinition = false; // the Q lines after CYCL DEF are its parameters
    bool m_lastClockwise = true;
    // The direction of the path at the position (for CT), in the current plane.
    double m_tangent[2] = {1, 0};
    bool m_ended = false;
    bool m_endReported = false;
    bool m_missingFeedReported = false;
};
