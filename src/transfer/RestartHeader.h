#pragma once

#include <QString>
#include <QStringList>

// The state an ISO (Fanuc-style) NC program has put the machine in at some line, gathered
// from the lines before it, and the lines that bring a machine into that state again before
// the program is restarted there.
//
// Gathered, the last word of each kind counting: units (G20/G21, G70/G71), plane
// (G17/G18/G19), absolute or incremental (G90/G91), work offset (G54..G59, G54.1 with its P
// word, G505..G599), the tool changed to last (the T word selected last when M6 came), a tool
// selected after that change, spindle speed and direction (S, with G96/G97 when the program
// sets it, M3/M4/M5; not the speed limit of G50/G92), coolant (M7/M8/M9),
// feed mode (G93/G94/G95) and feed (F). Comments in parentheses and after ";" do not count,
// nor do block numbers. Nothing else is gathered: tool compensation, motion mode, cycles and
// subprograms are the operator's to add.
//
// A Heidenhain plain-language program ("BEGIN PGM") is not read: no header is gathered.
class RestartHeader
{
public:
    // The next line of the program before the restart point.
    void addLine(const QString &line);

    // The lines before the restart point hold "BEGIN PGM": a plain-language program.
    bool isPlainLanguage() const { return m_plainLanguage; }

    // The header, one block a line and without block numbers, in the order a machine takes
    // it: units, plane, absolute/incremental and work offset in one line; the tool change
    // (then a tool selected after it); the spindle; the coolant; the feed. A line appears
    // only when the program set something of it; empty for a plain-language program.
    QStringList lines() const;

private:
    void takeG(double value, const QString &pWord);
    void takeM(double value);

    bool m_plainLanguage = false;

    QString m_units;      // "G21"
    QString m_plane;      // "G17"
    QString m_distance;   // "G90"
    QString m_workOffset; // "G54", "G54.1 P3"
    QString m_feedMode;   // "G94"
    QString m_feed;       // "F300"
    QString m_speedMode;  // "G96", "G97"
    QString m_speed;      // "S1200"
    QString m_spindle;    // "M3", "M4", "M5"
    QString m_coolant;    // "M7", "M8", "M9"

    QString m_selectedTool; // the T word selected last: "T5"
    QString m_changedTool;  // the tool the last M6 changed to
    bool m_selectedAfterChange = false;
};
