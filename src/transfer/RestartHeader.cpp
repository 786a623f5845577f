#include "transfer/RestartHeader.h"

#include <QList>
#include <QtMath>

namespace {

struct Word
{
    QChar letter;
    QString number; // as written: "05", "54.1", "300."
    double value = 0;
};

bool isLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The line in capitals without what a control does not execute: comments in parentheses (to
// the line end when not closed), everything after ";", and texts in double quotes (a message
// or a name, whose letters are no words).
QString executedText(const QString &line)
{
    QString text;
    text.reserve(line.size());
    QChar closing;
    for (const QChar c : line) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('('))
            closing = QLatin1Char(')');
        else if (c == QLatin1Char('"'))
            closing = QLatin1Char('"');
        else
            text += c.toUpper();
    }
    return text;
}

// The address words of a block: a letter directly followed by a number ("G54.1", "X-2.5",
// "T05"). A letter that follows another letter belongs to a name ("GOTO", "CYCLE81") and a
// letter followed by anything else ("S#1", "T=") to an expression; neither is a word.
QList<Word> wordsOf(const QString &text)
{
    QList<Word> words;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar letter = text.at(i);
        if (!isLetter(letter) || (i > 0 && isLetter(text.at(i - 1))))
            continue;
        qsizetype end = i + 1;
        if (end < size && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
            ++end;
        bool digits = false;
        bool point = false;
        while (end < size) {
            const QChar c = text.at(end);
            if (isDigit(c))
                digits = true;
            else if (c == QLatin1Char('.') && !point)
                point = true;
            else
                break;
            ++end;
        }
        if (!digits)
            continue;
        Word word;
        word.letter = letter;
        word.number = text.mid(i + 1, end - i - 1);
        word.value = word.number.toDouble();
        words.append(word);
        i = end - 1;
    }
    return words;
}

// A G or M code in tenths: G54.1 is 541, M6 is 60.
int codeOf(double value)
{
    return qRound(value * 10);
}

QString gName(int code)
{
    return code % 10 == 0 ? QStringLiteral("G%1").arg(code / 10)
                          : QStringLiteral("G%1.%2").arg(code / 10).arg(code % 10);
}

QString joined(std::initializer_list<QString> parts)
{
    QStringList present;
    for (const QString &part : parts)
        if (!part.isEmpty())
            present.append(part);
    return present.join(QLatin1Char(' '));
}

} // namespace

void RestartHeader::addLine(const QString &line)
{
    if (m_plainLanguage)
        return;
    const QString text = executedText(line);
    if (text.contains(QLatin1String("BEGIN PGM"))) {
        m_plainLanguage = true;
        return;
    }
    const QList<Word> words = wordsOf(text);

    // Within a block the addresses act together: the T word of "T5 M6" or "M6 T5" is the
    // tool the change takes, the P word goes with G54.1 wherever it stands, and the S word
    // of G50 or G92 is a lathe's speed limit, not the speed.
    QString pWord;
    bool speedLimit = false;
    for (const Word &word : words)
        if (word.letter == QLatin1Char('G') && (codeOf(word.value) == 500 || codeOf(word.value) == 920))
            speedLimit = true;
    for (const Word &word : words) {
        const QString written = word.letter + word.number;
        switch (word.letter.unicode()) {
        case 'T':
            m_selectedTool = written;
            m_selectedAfterChange = true;
            break;
        case 'S':
            if (!speedLimit)
                m_speed = written;
            break;
        case 'F':
            m_feed = written;
            break;
        case 'P':
            if (pWord.isEmpty())
                pWord = written;
            break;
        default:
            break;
        }
    }
    for (const Word &word : words) {
        if (word.letter == QLatin1Char('G'))
            takeG(word.value, pWord);
        else if (word.letter == QLatin1Char('M'))
            takeM(word.value);
    }
}

void RestartHeader::takeG(double value, const QString &pWord)
{
    const int code = codeOf(value);
    switch (code) {
    case 200:
    case 210:
    case 700:
    case 710:
        m_units = gName(code);
        return;
    case 170:
    case 180:
    case 190:
        m_plane = gName(code);
        return;
    case 900:
    case 910:
        m_distance = gName(code);
        return;
    case 930:
    case 940:
    case 950:
        m_feedMode = gName(code);
        return;
    case 960:
    case 970:
        m_speedMode = gName(code);
        return;
    case 541:
        // The extended work offsets: G54.1 P1..P300.
        m_workOffset = joined({gName(code), pWord});
        return;
    default:
        break;
    }
    const bool standardOffset = code >= 540 && code <= 590;
    const bool settableFrame = code >= 5050 && code <= 5990; // G505..G599
    if ((standardOffset || settableFrame) && code % 10 == 0)
        m_workOffset = gName(code);
}

void RestartHeader::takeM(double value)
{
    switch (codeOf(value)) {
    case 30:
        m_spindle = QStringLiteral("M3");
        break;
    case 40:
        m_spindle = QStringLiteral("M4");
        break;
    case 50:
        m_spindle = QStringLiteral("M5");
        break;
    case 60:
        // The change takes the tool selected last; without one the tool is unknown.
        if (!m_selectedTool.isEmpty()) {
            m_changedTool = m_selectedTool;
            m_selectedAfterChange = false;
        }
        break;
    case 70:
        m_coolant = QStringLiteral("M7");
        break;
    case 80:
        m_coolant = QStringLiteral("M8");
        break;
    case 90:
        m_coolant = QStringLiteral("M9");
        break;
    default:
        break;
    }
}

QStringList RestartHeader::lines() const
{
    QStringList lines;
    if (m_plainLanguage)
        return lines;
    const auto add = [&lines](const QString &line) {
        if (!line.isEmpty())
            lines.append(line);
    };
    add(joined({m_units, m_plane, m_distance, m_workOffset}));
    if (!m_changedTool.isEmpty()) {
        add(m_changedTool + QStringLiteral(" M6"));
        // A tool made ready for the next change: the program's next M6 expects it.
        if (m_selectedAfterChange && m_selectedTool != m_changedTool)
            add(m_selectedTool);
    } else {
        // No change seen: the tool selected is the one in use where T alone changes it (a
        // lathe's turret), the one made ready elsewhere.
        add(m_selectedTool);
    }
    add(joined({m_speedMode, m_speed, m_spindle}));
    add(m_coolant);
    add(joined({m_feedMode, m_feed}));
    return lines;
}
