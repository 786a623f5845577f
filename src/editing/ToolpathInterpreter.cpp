// The ISO G-code reading of the interpreter, and the moves it makes of every dialect.

#include "editing/ToolpathInterpreter.h"

#include "editing/ToolpathNumbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// A G number as written, for messages: 10 -> "G1", 901 -> "G90.1".
QString gName(int code)
{
    // Codes are held in tenths, so the quotient is the number and the remainder the decimal.
    return code % 10 ? QStringLiteral("G%1.%2").arg(code / 10).arg(code % 10)
                     : QStringLiteral("G%1").arg(code / 10);
}

// G functions that change nothing the picture shows: radius and length compensation (the
// programmed path is drawn), work offsets (all is drawn in the program's coordinates),
// exact stop and path modes, spindle modes, polar, scaling and rotation switched off.
bool isHarmlessG(int code)
{
    // Codes listed here are passed over without a problem report; every other unhandled code is
    // reported as unknown.
    switch (code) {
    case 50:
    case 51:
    case 80:
    case 90:
    case 150:
    case 400:
    case 410:
    case 420:
    case 430:
    case 440:
    case 490:
    case 500:
    case 540:
    case 541:
    case 550:
    case 560:
    case 570:
    case 580:
    case 590:
    case 600:
    case 610:
    case 640:
    case 641:
    case 642:
    case 690:
    case 960:
    case 970:
    case 5000:
    case 6010:
    case 6020:
    case 6030:
        return true;
    default:
        return false;
    }
}

} // namespace

// The words of one ISO block. Letters other than G and M keep their last value.
struct ToolpathInterpreter::IsoBlock
{
    // value, has and mode are indexed by the letter minus 'A'. The block is created fresh for each
    // line, so a letter repeated in a line keeps its last value.
    enum AxisMode : quint8 { Modal, Absolute, Incremental }; // Sinumerik X=AC(..), X=IC(..)
    double value[26] = {};
    bool has[26] = {};
    AxisMode mode[26] = {};
    // G codes are kept in tenths. Only the first 12 G and the first 8 M words of a block are kept;
    // further ones are dropped.
    int g[12] = {};
    int gCount = 0;
    int m[8] = {};
    int mCount = 0;
    double cr = 0; // Sinumerik CR=
    bool hasCr = false;
    // The letter must be an upper-case A–Z; anything else would index outside the arrays.
    bool has_(char letter) const { return has[letter - 'A']; }
    double get(char letter) const { return value[letter - 'A']; }
};

ToolpathInterpreter::ToolpathInterpreter(const Settings &settings) : m_settings(settings)
{
    m_path.points.reserve(1024);
}

void ToolpathInterpreter::addLine(QByteArrayView line)
{
    // The line is counted before any early return, so blank and comment lines still advance the
    // line number given to later moves and problems.
    ++m_line;
    const char *p = line.data();
    const char *end = p + line.size();
    while (p < end && isBlank(*p))
        ++p;
    while (end > p && (isBlank(end[-1]) || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    if (p == end)
        return;
    // After M2/M30 no block is drawn, and only the first drawable one is reported.
    if (m_ended) {
        // A "%" or a comment closes many programs after their end; a block is worth a word.
        if (!m_endReported && *p != '%' && *p != '(' && *p != ';') {
            problem(QStringLiteral("Nach dem Programmende: nicht gezeichnet"));
            m_endReported = true;
        }
        return;
    }
    // A slashed block is either dropped whole or read with the slash and any digits after it (as
    // in "/2") removed.
    if (*p == '/') {
        if (m_settings.skipSlashedBlocks)
            return;
        ++p;
        while (p < end && (std::isdigit(static_cast<unsigned char>(*p)) || isBlank(*p)))
            ++p;
    }
    // Once m_heidenhain is set, every later line goes to the Heidenhain reader without being
    // tested again.
    if (m_heidenhain || looksLikeHeidenhain(p, end))
        interpretHeidenhain(p, end);
    else
        interpretIso(p, end);
}

void ToolpathInterpreter::interpretIso(const char *p, const char *end)
{
    IsoBlock block;
    const char *const lineStart = p;
    // The refused word runs up to the next blank or ';', and is at least one character. The whole
    // block is then not run.
    auto refuse = [&](const char *from) {
        const char *to = from;
        while (to < end && !isBlank(*to) && *to != ';')
            ++to;
        if (to == from)
            to = std::min(end, from + 1);
        problem(QStringLiteral("Unbekanntes Wort „%1“: Satz nicht ausgeführt")
                    .arg(QString::fromLatin1(from, int(to - from))));
    };
    while (p < end) {
        const char c = *p;
        if (isBlank(c)) {
            ++p;
            continue;
        }
        if (c == '(') {
            while (p < end && *p != ')')
                ++p;
            ++p;
            continue;
        }
        if (c == ';')
            break;
        // '%' or ':' with its digits is only passed over at the start of the line; anywhere else
        // it is refused.
        if ((c == '%' || c == ':') && p == lineStart) { // program start or number
            ++p;
            while (p < end && std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
            continue;
        }
        if (!isLetter(c)) {
            refuse(p);
            return;
        }
        const char *word = p;
        const char letter = upper(c);
        ++p;
        if (p < end && isLetter(*p)) {
            // A word of several letters: Sinumerik's CR=, or something not followed here.
            const char *name = word;
            while (p < end && (isLetter(*p) || std::isdigit(static_cast<unsigned char>(*p)) || *p == '_'))
                ++p;
            // The only multi-letter word accepted is CR= followed by a number.
            if (p - name == 2 && upper(name[0]) == 'C' && upper(name[1]) == 'R' && p < end && *p == '=') {
                ++p;
                if (ToolpathNumbers::parse(p, end, block.cr)) {
                    block.hasCr = true;
                    continue;
                }
            }
            refuse(word);
            return;
        }
        IsoBlock::AxisMode mode = IsoBlock::Modal;
        if (p < end && *p == '=') {
            ++p;
            // end - p > 3 guarantees at least one character after "IC(" or "AC(" for the number.
            if (end - p > 3 && (upper(p[0]) == 'I' || upper(p[0]) == 'A') && upper(p[1]) == 'C' &&
                p[2] == '(') {
                mode = upper(p[0]) == 'I' ? IsoBlock::Incremental : IsoBlock::Absolute;
                p += 3;
            }
        }
        double value = 0;
        // parse advances p past the number it read.
        if (!ToolpathNumbers::parse(p, end, value)) {
            refuse(word);
            return;
        }
        if (mode != IsoBlock::Modal) {
            while (p < end && isBlank(*p))
                ++p;
            if (p >= end || *p != ')') {
                refuse(word);
                return;
            }
            ++p;
        }
        // value * 10 rounded keeps decimal G codes whole: G90.1 becomes 901 and G1 becomes 10.
        if (letter == 'G') {
            if (block.gCount < int(std::size(block.g)))
                block.g[block.gCount++] = int(std::lround(value * 10));
        } else if (letter == 'M') {
            if (block.mCount < int(std::size(block.m)))
                block.m[block.mCount++] = int(std::lround(value));
        } else {
            const int i = letter - 'A';
            block.value[i] = value;
            block.has[i] = true;
            block.mode[i] = mode;
        }
    }
    runIsoBlock(block);
}

void ToolpathInterpreter::runIsoBlock(const IsoBlock &block)
{
    bool motionCode = false; // a G0..G3 in this block: it ends a drilling cycle
    bool dwell = false;
    bool noMotion = false;
    bool cycleCode = false;
    for (int i = 0; i < block.gCount; ++i) {
        const int code = block.g[i];
        switch (code) {
        case 0:
        case 10:
        case 20:
        case 30:
            // Codes 0, 10, 20 and 30 give motion modes 0–3.
            m_motion = code / 10;
            motionCode = true;
            break;
        case 40:
            dwell = true;
            break;
        case 170:
            m_plane = Plane::XY;
            break;
        case 180:
            m_plane = Plane::ZX;
            break;
        case 190:
            m_plane = Plane::YZ;
            break;
        case 200:
        case 700:
            m_inch = true;
            break;
        case 210:
        case 710:
            m_inch = false;
            break;
        case 900:
            m_incremental = false;
            break;
        case 910:
            m_incremental = true;
            break;
        case 901:
            m_absoluteArcCentre = true;
            break;
        case 911:
            m_absoluteArcCentre = false;
            break;
        case 940:
            m_feedPerRevolution = false;
            break;
        case 950:
            m_feedPerRevolution = true;
            break;
        case 980:
            m_cycleReturnToInitial = true;
            break;
        case 990:
            m_cycleReturnToInitial = false;
            break;
        case 800:
            m_cycle = 0;
            break;
        case 730:
        case 740:
        case 760:
        case 810:
        case 820:
        case 830:
        case 840:
        case 850:
        case 860:
        case 870:
        case 880:
        case 890:
            // The start height is taken only when a cycle begins, so later blocks of the same
            // cycle keep the original level for the G98 return.
            if (m_cycle == 0)
                m_cycleInitial = m_position[2];
            m_cycle = code / 10;
            cycleCode = true;
            break;
        case 280:
        case 300:
        case 530:
            problem(QStringLiteral("%1 (Fahrt über Referenz- oder Maschinenkoordinaten): nicht gezeichnet")
                        .arg(gName(code)));
            // Such a block still runs its feed, spindle and M words, but its axis words move
            // nothing.
            noMotion = true;
            break;
        case 160:
        case 510:
        case 511:
        case 680:
        case 681:
            problem(QStringLiteral(
                        "%1 (Polarkoordinaten, Maßstab, Spiegelung oder Drehung): nicht berücksichtigt")
                        .arg(gName(code)));
            noMotion = true; // the block's words are the centre and the factor, not a position
            break;
        case 100:
        case 520:
        case 920:
            problem(
                QStringLiteral("%1 (Nullpunkt oder Daten setzen): nicht berücksichtigt").arg(gName(code)));
            noMotion = true;
            break;
        default:
            if (!isHarmlessG(code))
                problem(QStringLiteral("%1 unbekannt: übergangen").arg(gName(code)));
            break;
        }
    }
    // A G0–G3 without a cycle code in the same block cancels a running cycle.
    if (motionCode && !cycleCode)
        m_cycle = 0;

    // X takes precedence over P, which takes precedence over F. The return skips the block's feed,
    // axis and M words.
    if (dwell) { // X or P (ms, Fanuc) or F (s, Sinumerik) say how long; no axis moves
        const double seconds = block.has_('X')   ? block.get('X')
                               : block.has_('P') ? block.get('P') / 1000.0
                               : block.has_('F') ? block.get('F')
                                                 : 0.0;
        m_path.seconds += std::max(0.0, seconds);
        return;
    }
    // The feed is kept in mm; per-revolution feeds are multiplied by the spindle speed where time
    // and move feed are worked out.
    if (block.has_('F'))
        m_feed = block.get('F') * unitFactor();
    if (block.has_('S'))
        m_spindle = block.get('S');
    // Each of these axes is reported once per block that carries it; its value is not drawn.
    for (char rotary : {'A', 'B', 'C', 'U', 'V', 'W'})
        if (block.has_(rotary))
            problem(QStringLiteral("Achse %1: nicht dargestellt").arg(QLatin1Char(rotary)));
    bool ends = false;
    for (int i = 0; i < block.mCount; ++i) {
        // The end takes effect only after this block's own move has been drawn.
        if (block.m[i] == 2 || block.m[i] == 30)
            ends = true;
        else if (block.m[i] == 98)
            problem(QStringLiteral("Unterprogrammaufruf M98: nicht gezeichnet"));
    }

    if (!noMotion) {
        Vec3 target = m_position;
        bool axisWord = false;
        const double factor = unitFactor();
        for (int axis = 0; axis < 3; ++axis) {
            const int i = "XYZ"[axis] - 'A';
            // While a cycle is active, Z is the hole depth and not a target; only a block with a
            // G0–G3 moves Z then.
            if (!block.has[i] || (axis == 2 && m_cycle != 0 && !motionCode))
                continue;
            const double v = block.value[i] * factor;
            // An explicit AC or IC overrides the modal G90/G91.
            const bool incremental =
                block.mode[i] == IsoBlock::Incremental || (block.mode[i] == IsoBlock::Modal && m_incremental);
            target[axis] = incremental ? m_position[axis] + v : v;
            axisWord = true;
        }
        // R and Z are stored modally, so later cycle blocks that give only X and Y drill again
        // with the same levels.
        if (m_cycle != 0) {
            if (block.has_('R'))
                m_cycleR = block.get('R') * factor;
            if (block.has_('Z'))
                m_cycleDepth = block.get('Z') * factor;
            if (axisWord || cycleCode)
                runCycle(block, target);
        } else if (m_motion <= 1) {
            if (axisWord)
                lineTo(target, m_motion == 0);
        } else {
            const bool hasCentre = block.has_('I') || block.has_('J') || block.has_('K');
            if (axisWord || hasCentre) {
                const bool clockwise = m_motion == 2;
                // CR= is used first; R is used only when no I, J or K is given.
                if (block.hasCr) {
                    arcByRadius(target, block.cr * factor, clockwise);
                } else if (block.has_('R') && !hasCentre) {
                    arcByRadius(target, block.get('R') * factor, clockwise);
                } else if (hasCentre) {
                    Vec3 centre = m_position;
                    for (int axis = 0; axis < 3; ++axis) {
                        const int i = "IJK"[axis] - 'A';
                        if (block.has[i])
                            centre[axis] =
                                block.value[i] * factor + (m_absoluteArcCentre ? 0 : m_position[axis]);
                    }
                    // fullCircle is true here, so an arc ending at its start becomes a full
                    // circle; a radius arc cannot define one.
                    arcTo(target, centre, clockwise, true);
                } else {
                    problem(QStringLiteral("Kreis ohne Mittelpunkt und Radius: als Gerade gezeichnet"));
                    lineTo(target, false);
                }
            }
        }
    }
    if (ends)
        m_ended = true;
}

// A drilling cycle at the position of its block: to the hole at the current height, down to
// the R level, at feed to the depth and back to the R level (G99) or the start level (G98).
// Incremental (G91), R counts from the start level and the depth from the R level.
void ToolpathInterpreter::runCycle(const IsoBlock &, const Vec3 &target)
{
    // In G91 with a start height of 10, R -5 and Z -3, the R level is 5 and the depth is 2.
    const double rLevel = m_incremental ? m_cycleInitial + m_cycleR : m_cycleR;
    const double depth = m_incremental ? rLevel + m_cycleDepth : m_cycleDepth;
    Vec3 to = target;
    to[2] = m_position[2];
    // The first rapid reaches the hole position at the current height.
    lineTo(to, true);
    to[2] = rLevel;
    // No zero-length move is added when the tool is already at the R level.
    if (m_position[2] != rLevel)
        lineTo(to, true);
    to[2] = depth;
    lineTo(to, false);
    // Tapping and reaming cycles leave the hole at feed, the others at rapid.
    const bool feedOut = m_cycle == 84 || m_cycle == 74 || m_cycle == 85 || m_cycle == 89;
    // G98 returns to the higher of the start and R levels, so a start height below R still clears
    // R.
    to[2] = m_cycleReturnToInitial ? std::max(m_cycleInitial, rLevel) : rLevel;
    lineTo(to, !feedOut);
}

// ---- moves ----

int ToolpathInterpreter::planeAxis(int which) const
{
    // The rows follow the plane's enum value. Columns 0 and 1 are the plane's two axes and column
    // 2 its normal: for ZX that is Z, X and then Y.
    static constexpr int Axes[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    return Axes[int(m_plane)][which];
}

void ToolpathInterpreter::problem(const QString &text)
{
    // Problems beyond maxProblems are only counted, keeping memory bounded for faulty programs.
    if (int(m_path.problems.size()) < m_settings.maxProblems)
        m_path.problems.push_back({m_line, text});
    else
        ++m_path.droppedProblems;
}

void ToolpathInterpreter::addTime(double lengthMm, bool rapid)
{
    if (rapid) {
        m_path.rapidLength += lengthMm;
        // The rapid rate is in mm/min: 100 mm at 5000 mm/min adds 1.2 s.
        m_path.seconds += lengthMm / m_settings.rapidRate * 60.0;
        return;
    }
    m_path.feedLength += lengthMm;
    const double perMinute = m_feedPerRevolution ? m_feed * m_spindle : m_feed;
    // A missing feed is reported only once; those moves still add to feedLength but add no time.
    if (perMinute > 0) {
        m_path.seconds += lengthMm / perMinute * 60.0;
    } else if (!m_missingFeedReported && lengthMm > 0) {
        problem(QStringLiteral("Vorschub fehlt: Bearbeitungszeit ohne diese Bewegungen"));
        m_missingFeedReported = true;
    }
}

void ToolpathInterpreter::lineTo(const Vec3 &target, bool rapid)
{
    const double d[3] = {target[0] - m_position[0], target[1] - m_position[1], target[2] - m_position[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A straight move adds exactly one point, its lastPoint.
    m_path.points.push_back({float(target[0]), float(target[1]), float(target[2])});
    ToolpathMove move;
    move.lastPoint = quint32(m_path.points.size() - 1);
    move.line = m_line;
    move.kind = rapid ? ToolpathMove::Rapid : ToolpathMove::Feed;
    move.feed = rapid ? 0.f : float(m_feedPerRevolution ? m_feed * m_spindle : m_feed);
    m_path.moves.push_back(move);
    addTime(length, rapid);
    // The tangent is kept in plane axes. A move along the normal alone has no planar length and
    // leaves the previous tangent as it was.
    const double da = d[planeAxis(0)], db = d[planeAxis(1)];
    const double planar = std::hypot(da, db);
    if (planar > 1e-12) {
        m_tangent[0] = da / planar;
        m_tangent[1] = db / planar;
    }
    m_position = target;
}

void ToolpathInterpreter::arcTo(const Vec3 &target, const Vec3 &centre, bool clockwise, bool fullCircle)
{
    const int a = planeAxis(0), b = planeAxis(1), n = planeAxis(2);
    // These are the start and end vectors from the centre, within the plane.
    const double sa = m_position[a] - centre[a], sb = m_position[b] - centre[b];
    const double ea = target[a] - centre[a], eb = target[b] - centre[b];
    const double rs = std::hypot(sa, sb), re = std::hypot(ea, eb);
    if (rs < 1e-9) {
        problem(QStringLiteral("Kreis mit Radius 0: als Gerade gezeichnet"));
        lineTo(target, false);
        return;
    }
    // The tolerance is 0.01 mm plus 0.01 % of the radius: 0.02 mm for a radius of 100.
    if (std::abs(rs - re) > 0.01 + 1e-4 * rs) {
        problem(QStringLiteral("Kreisendpunkt liegt nicht auf dem Kreis (Radius %1 am Anfang, %2 am Ende): "
                               "als Gerade gezeichnet")
                    .arg(rs / unitFactor(), 0, 'f', 3)
                    .arg(re / unitFactor(), 0, 'f', 3));
        lineTo(target, false);
        return;
    }
    const double startAngle = std::atan2(sb, sa);
    double sweep = std::atan2(eb, ea) - startAngle;
    // This brings the sweep into a clockwise range of (-2π, 0) or a counter-clockwise range of (0,
    // 2π). For example, a clockwise arc from 0 to π/2 sweeps -3π/2.
    if (fullCircle && std::hypot(ea - sa, eb - sb) < 1e-6)
        sweep = clockwise ? -2 * Pi : 2 * Pi;
    else if (clockwise && sweep >= 0)
        sweep -= 2 * Pi;
    else if (!clockwise && sweep <= 0)
        sweep += 2 * Pi;

    // Chords that stay within the tolerance of the arc, at least 1° and at most 45° each.
    const double step =
        std::clamp(2 * std::acos(std::max(-1.0, 1 - m_settings.chordTolerance / rs)), Pi / 180, Pi / 4);
    const int count = std::max(1, int(std::ceil(std::abs(sweep) / step)));
    Vec3 point;
    for (int k = 1; k <= count; ++k) {
        // The last point is exactly the target, so rounding in cos/sin cannot move the end of the
        // arc.
        if (k == count) {
            point = target;
        } else {
            const double t = double(k) / count;
            const double angle = startAngle + sweep * t;
            // The radius is blended from start to end radius within the tolerance, and the normal
            // axis rises linearly, which turns the arc into a helix.
            const double r = rs + (re - rs) * t;
            point[a] = centre[a] + r * std::cos(angle);
            point[b] = centre[b] + r * std::sin(angle);
            point[n] = m_position[n] + (target[n] - m_position[n]) * t;
        }
        m_path.points.push_back({float(point[0]), float(point[1]), float(point[2])});
    }
    ToolpathMove move;
    move.lastPoint = quint32(m_path.points.size() - 1);
    move.line = m_line;
    move.kind = ToolpathMove::Arc;
    move.feed = float(m_feedPerRevolution ? m_feed * m_spindle : m_feed);
    m_path.moves.push_back(move);
    // The time length is the helix length: the hypotenuse of the arc length and the height change.
    addTime(std::hypot(std::abs(sweep) * rs, target[n] - m_position[n]), false);
    const double endAngle = startAngle + sweep;
    const double direction = clockwise ? -1 : 1;
    // This is the derivative of (cos, sin) at the end angle, flipped for clockwise arcs.
    m_tangent[0] = -std::sin(endAngle) * direction;
    m_tangent[1] = std::cos(endAngle) * direction;
    m_position = target;
}

void ToolpathInterpreter::arcByRadius(const Vec3 &target, double radius, bool clockwise)
{
    const int a = planeAxis(0), b = planeAxis(1);
    const double da = target[a] - m_position[a], db = target[b] - m_position[b];
    const double chord = std::hypot(da, db);
    // With a zero chord no move is added and the position stays unchanged.
    if (chord < 1e-9) {
        problem(QStringLiteral("Vollkreis mit Radius: Mittelpunkt nicht bestimmt, übergangen"));
        return;
    }
    const double half = chord / 2;
    if (std::abs(radius) < half - (0.01 + 1e-4 * half)) {
        problem(QStringLiteral("Radius %1 reicht nicht bis zum Endpunkt: als Gerade gezeichnet")
                    .arg(radius / unitFactor(), 0, 'f', 3));
        lineTo(target, false);
        return;
    }
    // A radius only slightly short of half the chord gives h 0, which yields a half circle.
    const double h = std::sqrt(std::max(0.0, radius * radius - half * half));
    // The centre lies left of the chord for a counter-clockwise arc up to half a circle.
    const double side = (clockwise ? -1.0 : 1.0) * (radius < 0 ? -1.0 : 1.0);
    Vec3 centre = m_position;
    centre[a] = m_position[a] + da / 2 + side * h * (-db / chord);
    centre[b] = m_position[b] + db / 2 + side * h * (da / chord);
    arcTo(target, centre, clockwise, false);
}

// ---- the whole program ----

Toolpath ToolpathInterpreter::finish()
{
    const auto &points = m_path.points;
    // Point 0, the start, is always part of the bounds.
    ToolpathPoint low = points.front(), high = points.front();
    for (const ToolpathPoint &p : points) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        low.z = std::min(low.z, p.z);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
        high.z = std::max(high.z, p.z);
    }
    m_path.minimum = low;
    m_path.maximum = high;
    // This releases the reserve slack, because memoryBytes counts capacities.
    m_path.points.shrink_to_fit();
    m_path.moves.shrink_to_fit();
    // The path is moved out; the interpreter holds no path afterwards.
    return std::move(m_path);
}

Toolpath ToolpathInterpreter::interpret(QByteArrayView program, const Settings &settings,
                                        const std::atomic<bool> *cancel)
{
    ToolpathInterpreter interpreter(settings);
    // About one point per 30 bytes of a CAM program: one reservation instead of many moves.
    interpreter.m_path.points.reserve(size_t(program.size() / 32) + 16);
    interpreter.m_path.moves.reserve(size_t(program.size() / 32) + 16);
    const char *p = program.data();
    const char *const end = p + program.size();
    int lines = 0;
    while (p < end) {
        const char *lineEnd = p;
        // CR, LF and CRLF each end a line; an empty line between two breaks is still passed on and
        // counted.
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        interpreter.addLine(QByteArrayView(p, lineEnd - p));
        p = lineEnd;
        if (p < end && *p == '\r')
            ++p;
        // p has already stepped past a CR, so this skips the LF of a CRLF pair.
        if (lineEnd < end && *lineEnd == '\r' && p < end && *p == '\n')
            ++p;
        else if (lineEnd < end && *lineEnd == '\n')
            p = lineEnd + 1;
        // Cancellation is checked every 4096 lines; a cancelled run still returns the path built
        // so far.
        if ((++lines & 4095) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            break;
    }
    return interpreter.finish();
}
