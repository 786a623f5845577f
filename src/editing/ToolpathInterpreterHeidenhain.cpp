// The Heidenhain plain-language reading of the interpreter: L, CC, C, CR, CT, TOOL CALL,
// BEGIN/END PGM. What it does not follow is listed with its line.

#include "editing/ToolpathInterpreter.h"

#include "editing/ToolpathNumbers.h"

#include <QByteArrayView>

#include <cmath>

namespace {

// Only space and tab separate words; any other character belongs to a word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The blank-separated words of a block, in capitals where it matters for comparison.
struct Words
{
    // Views into the line's own bytes, not copies, so they are valid only while the line is.
    QByteArrayView word[40];
    int count = 0;
};

// Runs of blanks are skipped, so "L  X+10" gives two words. A block with more than 40 words keeps
// its first 40, and the rest is dropped without a problem.
Words split(const char *p, const char *end)
{
    Words words;
    while (p < end && words.count < int(std::size(words.word))) {
        while (p < end && isBlank(*p))
            ++p;
        const char *start = p;
        while (p < end && !isBlank(*p))
            ++p;
        if (p > start)
            words.word[words.count++] = QByteArrayView(start, p - start);
    }
    return words;
}

// Compares the whole word and ignores case, so "fmax" matches "FMAX" but "FMAX2" does not.
bool is(QByteArrayView word, const char *text)
{
    return word.compare(QByteArrayView(text), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ToolpathInterpreter::looksLikeHeidenhain(const char *p, const char *end)
{
    if (end - p >= 9 && QByteArrayView(p, 9).compare(QByteArrayView("BEGIN PGM"), Qt::CaseInsensitive) == 0)
        return true;
    // A block number, a blank and a word of plain language: "5 L X+10", which ISO never
    // writes. A number before ISO words stays ISO (and is listed there).
    const char *q = p;
    while (q < end && isDigit(*q))
        ++q;
    // Digits first, followed by a blank, or not plain language: "N10 G1" fails at once, and a bare
    // "10" fails because the line ends after it.
    if (q == p || q == end || !isBlank(*q))
        return false;
    while (q < end && isBlank(*q))
        ++q;
    const char *wordEnd = q;
    while (wordEnd < end && !isBlank(*wordEnd))
        ++wordEnd;
    const QByteArrayView word(q, wordEnd - q);
    for (const char *key :
         {"L",    "C",    "CC", "CR",   "CT",  "CP",  "LP",   "BEGIN", "END",   "BLK", "TOOL", "LBL",
          "CALL", "CYCL", "FN", "STOP", "RND", "CHF", "APPR", "DEP",   "PLANE", "TCH", "M"})
        if (is(word, key))
            return true;
    // Q parameter lines and comment lines also count. "10 G1 X5" reaches here with "G1" and stays
    // ISO.
    return word.startsWith('Q') || word.startsWith(';') || word.startsWith('*');
}

void ToolpathInterpreter::interpretHeidenhain(const char *p, const char *end)
{
    m_heidenhain = true;
    // The block number is passed over without checking; a line without one is read from its first
    // character.
    while (p < end && isDigit(*p)) // the block number
        ++p;
    // Everything from the first ';' on is cut before splitting, so a comment never becomes an
    // unknown word.
    for (const char *q = p; q < end; ++q)
        if (*q == ';') { // a comment to the end of the line
            end = q;
            break;
        }
    const Words words = split(p, end);
    if (words.count == 0 || words.word[0].startsWith('*')) // "* - text" is a comment too
        return;
    const QByteArrayView key = words.word[0];
    const QString keyText = QString::fromLatin1(key.data(), int(key.size()));
    // The flag is taken and cleared at once, so it reaches only the next line. Only a Q line or
    // another CYCL DEF sets it again, so a cycle's parameters must follow its definition without a
    // gap.
    const bool inCycleDefinition = m_inCycleDefinition;
    m_inCycleDefinition = false;

    // Sets the unit for the blocks that follow; the program name and PGM are passed over, and the
    // last MM or INCH word wins.
    if (is(key, "BEGIN")) {
        for (int i = 1; i < words.count; ++i) {
            if (is(words.word[i], "INCH"))
                m_inch = true;
            else if (is(words.word[i], "MM"))
                m_inch = false;
        }
        return;
    }
    if (is(key, "END")) {
        if (words.count > 1 && is(words.word[1], "PGM"))
            m_ended = true;
        return;
    }
    if (is(key, "TOOL")) {
        if (words.count > 1 && is(words.word[1], "CALL")) {
            // The tool axis chooses the working plane: Z for XY, Y for ZX, X for YZ.
            for (int i = 2; i < words.count; ++i) {
                const QByteArrayView w = words.word[i];
                // "TOOL CALL 5 Z S3000" chooses XY and sets 3000 rpm; the tool number matches none
                // of these tests and is passed over.
                if (is(w, "Z"))
                    m_plane = Plane::XY;
                else if (is(w, "Y"))
                    m_plane = Plane::ZX;
                else if (is(w, "X"))
                    m_plane = Plane::YZ;
                else if ((w.startsWith('S') || w.startsWith('s')) && w.size() > 1) {
                    const char *n = w.data() + 1;
                    double speed = 0;
                    if (ToolpathNumbers::parse(n, w.data() + w.size(), speed))
                        m_spindle = speed;
                }
            }
        }
        return;
    }
    // Blank form, labels and STOP draw nothing and are not listed.
    if (is(key, "BLK") || is(key, "LBL") || is(key, "STOP"))
        return;
    if (is(key, "CYCL")) {
        if (words.count > 2 && is(words.word[1], "DEF")) {
            m_inCycleDefinition = true;
            // The cycles that move, turn, mirror or scale the coordinates of what follows.
            const QByteArrayView number = words.word[2];
            // A coordinate-transforming cycle still opens a definition, so its Q lines are not
            // listed as calculations; only the cycle itself is listed.
            for (const char *transform :
                 {"7", "7.0", "8", "8.0", "10", "10.0", "11", "11.0", "19", "19.0", "26", "26.0", "247"})
                if (is(number, transform))
                    problem(QStringLiteral("Zyklus %1 (Koordinaten-Umrechnung): nicht berücksichtigt")
                                .arg(QString::fromLatin1(number.data(), int(number.size()))));
        } else if (words.count > 1 && is(words.word[1], "DEF")) {
            m_inCycleDefinition = true;
        } else
            problem(QStringLiteral("Zyklusaufruf: nicht gezeichnet"));
        return;
    }
    if (key.startsWith('Q') || key.startsWith('q')) {
        // A cycle's parameters follow its definition line by line; elsewhere Q is a calculation.
        if (inCycleDefinition)
            m_inCycleDefinition = true;
        else
            problem(QStringLiteral("Q-Parameter „%1“: nicht ausgewertet").arg(keyText));
        return;
    }
    // The whole block, with blanks squeezed, goes into the problem text.
    if (is(key, "CALL")) {
        problem(QStringLiteral("Aufruf „%1“: nicht gezeichnet")
                    .arg(QString::fromLatin1(p, int(end - p)).simplified()));
        return;
    }
    const bool isLine = is(key, "L"), isCentre = is(key, "CC"), isArc = is(key, "C"),
               isRadiusArc = is(key, "CR"), isTangentArc = is(key, "CT");
    // Any other key (CP, LP, RND, APPR, FN, ...) gives one problem naming it, and the position
    // stays.
    if (!isLine && !isCentre && !isArc && !isRadiusArc && !isTangentArc) {
        problem(QStringLiteral("„%1“: nicht gezeichnet").arg(keyText));
        return;
    }

    // Axes the block does not name keep their current value, so "L X+10" moves along X only.
    Vec3 target = m_position;
    bool rapid = false;
    bool hasDirection = false;
    bool clockwise = m_lastClockwise;
    bool hasRadius = false;
    double radius = 0;
    bool ends = false;
    bool machineCoordinates = false;
    // Read once per block: 25.4 after BEGIN PGM ... INCH, so "X+1" then means 25.4 mm.
    const double factor = unitFactor();
    for (int i = 1; i < words.count; ++i) {
        const QByteArrayView w = words.word[i];
        const char *q = w.data();
        const char *const wordEnd = q + w.size();
        const char first = char(std::toupper(static_cast<unsigned char>(*q)));
        double value = 0;
        if (is(w, "FMAX")) {
            rapid = true;
            continue;
        }
        if (is(w, "DR+") || is(w, "DR-")) {
            hasDirection = true;
            // DR- is clockwise and DR+ counterclockwise; the last DR word in the block counts.
            clockwise = w.endsWith('-');
            continue;
        }
        if (is(w, "R0") || is(w, "RL") || is(w, "RR") || is(w, "FAUTO") || is(w, "AUTO") || is(w, "F"))
            continue; // radius compensation: the programmed contour is drawn
        if (first == 'F' && w.size() > 1) {
            ++q;
            // The number must fill the rest of the word: "F200" gives 200, or 5080 in inch, while
            // "F200X" ends as an unknown word.
            if (ToolpathNumbers::parse(q, wordEnd, value) && q == wordEnd) {
                m_feed = value * factor;
                continue;
            }
        } else if (first == 'R' && isRadiusArc && w.size() > 1) {
            ++q;
            if (ToolpathNumbers::parse(q, wordEnd, value) && q == wordEnd) {
                radius = value * factor;
                hasRadius = true;
                continue;
            }
        } else if (first == 'M' && w.size() > 1) {
            ++q;
            if (ToolpathNumbers::parse(q, wordEnd, value) && q == wordEnd) {
                // Values of a million or more become -1, which keeps the int conversion in range;
                // fractions are cut off, so M2.5 counts as M2.
                const int code = std::abs(value) < 1e6 ? int(value) : -1;
                if (code == 2 || code == 30)
                    ends = true;
                else if (code == 91 || code == 92)
                    machineCoordinates = true;
                else if (code == 99)
                    problem(QStringLiteral("Zyklusaufruf M99: nicht gezeichnet"));
                // Any other M code is accepted and passed over.
                continue;
            }
        } else {
            const bool incremental = first == 'I';
            if (incremental)
                ++q;
            const char axisLetter = q < wordEnd ? char(std::toupper(static_cast<unsigned char>(*q))) : 0;
            const int axis = axisLetter == 'X' ? 0 : axisLetter == 'Y' ? 1 : axisLetter == 'Z' ? 2 : -1;
            // Rotary A and B, and C outside CC blocks, are listed and skipped while the rest of
            // the block still runs.
            if (axisLetter == 'A' || axisLetter == 'B' || (axisLetter == 'C' && !isCentre)) {
                problem(QStringLiteral("Achse %1: nicht dargestellt").arg(QLatin1Char(axisLetter)));
                continue;
            }
            if (axis >= 0) {
                ++q;
                if (ToolpathNumbers::parse(q, wordEnd, value) && q == wordEnd) {
                    target[axis] = (incremental ? m_position[axis] : 0) + value * factor;
                    continue;
                }
            }
        }
        // One unreadable word drops the whole block: no move, no centre, and neither its DR nor an
        // M2 in it takes effect.
        problem(QStringLiteral("Unbekanntes Wort „%1“: Satz nicht ausgeführt")
                    .arg(QString::fromLatin1(w.data(), int(w.size()))));
        return;
    }

    // M91/M92 suppresses the block's move or centre, while its direction and end code below still
    // apply.
    if (machineCoordinates) {
        problem(QStringLiteral("Fahrt in Maschinenkoordinaten (M91/M92): nicht gezeichnet"));
    } else if (isCentre) {
        // The centre's plane coordinates; the one not given is the tool's position.
        m_centre = target;
        m_hasCentre = true;
    } else if (isLine) {
        lineTo(target, rapid);
    } else if (isArc) {
        // Without DR, the direction of the last block is used and a problem is listed.
        if (!hasDirection)
            problem(QStringLiteral("Drehsinn DR fehlt: wie zuletzt angenommen"));
        if (!m_hasCentre) {
            problem(QStringLiteral("Kreis ohne Mittelpunkt CC: als Gerade gezeichnet"));
            // Drawn as a feed move even when FMAX was given.
            lineTo(target, false);
        } else {
            Vec3 centre = m_centre;
            // The full-circle flag is set, so a C whose end is its start draws the whole circle
            // around CC.
            arcTo(target, centre, clockwise, true);
        }
    } else if (isRadiusArc) {
        if (!hasDirection)
            problem(QStringLiteral("Drehsinn DR fehlt: wie zuletzt angenommen"));
        if (!hasRadius) {
            problem(QStringLiteral("Kreis ohne Radius: als Gerade gezeichnet"));
            lineTo(target, false);
        } else {
            arcByRadius(target, radius, clockwise);
        }
    } else if (isTangentArc) {
        // The centre lies on the normal of the path's direction at the start, as far from
        // the start as from the end.
        const int a = planeAxis(0), b = planeAxis(1);
        // Example: at (0,0) heading along +X with target (10,10), the normal is (0,1) and across =
        // 20. So s = 200/20 = 10, the centre is (0,10), and since s > 0 the arc turns
        // counterclockwise.
        const double wa = target[a] - m_position[a], wb = target[b] - m_position[b];
        const double na = -m_tangent[1], nb = m_tangent[0];
        const double across = 2 * (na * wa + nb * wb);
        // across is zero when the end lies on the tangent line itself, where no circle touches it.
        if (std::abs(across) < 1e-9) {
            lineTo(target, false); // the end lies straight ahead: the arc is a line
        } else {
            // |s| is the radius: with a unit tangent, |w − s·n|² = s² gives s = |w|²/(2·n·w), and
            // its sign picks the side.
            const double s = (wa * wa + wb * wb) / across;
            Vec3 centre = m_position;
            centre[a] += s * na;
            centre[b] += s * nb;
            clockwise = s < 0;
            arcTo(target, centre, clockwise, false);
        }
    }
    // Stored by every block that gets here, so a later C or CR without DR turns the same way.
    m_lastClockwise = clockwise;
    // The end takes effect after this block's own move is drawn.
    if (ends)
        m_ended = true;
}
