#include "library/LastTransfer.h"

#include "library/Logbook.h"

#include <QRegularExpression>

namespace {

const QString Separator = QStringLiteral(" · ");
const QString SendTag = QStringLiteral(" [T] ");
const QString ReceiveTag = QStringLiteral(" [R] ");
const QString SendAborted = QStringLiteral("Übertragung abgebrochen");
const QString LastLineSent = QStringLiteral("Zuletzt gesendet: ");
const QString ReceptionAborted = QStringLiteral("Empfang abgebrochen: ");
const QString ReceptionRescued = QStringLiteral("Empfang nach Absturz gerettet: ");
const QString StoredAs = QStringLiteral(", gespeichert als ");
const QString NamesBetween = QStringLiteral("  ...  ");
const QString RequestedBy = QStringLiteral("  (angefordert: ");

// "dd.MM.yy hh:mm:ss" at the start of a logbook line.
constexpr int StampLength = 17;

int digits(const QString &line, int at)
{
    const QChar high = line.at(at), low = line.at(at + 1);
    if (!high.isDigit() || !low.isDigit())
        return -1;
    return high.digitValue() * 10 + low.digitValue();
}

// The time of a logbook line; invalid when the line does not begin with one.
QDateTime lineTime(const QString &line)
{
    if (line.size() < StampLength || line.at(2) != QLatin1Char('.') || line.at(5) != QLatin1Char('.') ||
        line.at(8) != QLatin1Char(' ') || line.at(11) != QLatin1Char(':') || line.at(14) != QLatin1Char(':'))
        return QDateTime();
    const QDate date(2000 + digits(line, 6), digits(line, 3), digits(line, 0));
    const QTime time(digits(line, 9), digits(line, 12), digits(line, 15));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// The file name of a path; "\", "/" and ":" all separate folders.
QString fileNameOf(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return path.mid(i + 1);
    }
    return path;
}

// The text of a " [T] " line that starts a send is the path of the program file (perhaps
// with the name asked for or the first line behind it); the others are German sentences
// that say why a send did not start.
bool isSendStart(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (first == QLatin1Char('/') || first == QLatin1Char('\\') || first == QLatin1Char('~') ||
        first == QLatin1Char('.'))
        return true;
    if (text.size() >= 3 && first.isLetter() && text.at(1) == QLatin1Char(':') &&
        (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/')))
        return true;
    const QString firstWord = text.section(QLatin1Char(' '), 0, 0);
    return firstWord.contains(QLatin1Char('/')) || firstWord.contains(QLatin1Char('\\'));
}

QString sentProgram(QString text)
{
    const qsizetype requested = text.indexOf(RequestedBy);
    if (requested >= 0) {
        text.truncate(requested);
    } else {
        static const QRegularExpression fromLine(QStringLiteral(" ab Zeile \\d+$"));
        text.remove(fromLine);
    }
    return fileNameOf(text);
}

// " [R] <NC name>  ...  <program name>": the program name, or the NC name without one.
QString receivedProgram(const QString &text)
{
    const qsizetype between = text.lastIndexOf(NamesBetween);
    const QString program = text.mid(between + NamesBetween.size()).trimmed();
    return program.isEmpty() ? text.left(between).trimmed() : program;
}

LastTransfer transfer(LastTransfer::Direction direction, LastTransfer::Outcome outcome, const QDateTime &time,
                      const QString &program)
{
    LastTransfer found;
    found.direction = direction;
    found.outcome = outcome;
    found.time = time;
    found.program = program;
    return found;
}

} // namespace

QString LastTransfer::text() const
{
    if (!isValid())
        return QString();
    const bool sent = direction == Direction::Sent;
    QString text = time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + Separator;
    if (outcome == Outcome::Running)
        text += sent ? QStringLiteral("sendet") : QStringLiteral("empfängt");
    else
        text += sent ? QStringLiteral("gesendet") : QStringLiteral("empfangen");
    if (!program.isEmpty())
        text += Separator + program;
    if (outcome == Outcome::Aborted)
        text += Separator + QStringLiteral("abgebrochen");
    else if (outcome == Outcome::Rescued)
        text += Separator + QStringLiteral("nach Absturz gerettet");
    return text;
}

LastTransfer lastTransferInLogbook(const QStringList &lines, bool *complete)
{
    using Direction = LastTransfer::Direction;
    using Outcome = LastTransfer::Outcome;
    if (complete)
        *complete = true;

    // The end of a send, seen before (that is, after) the line that started it.
    bool sendEndSeen = false;
    LastTransfer sendEnd;
    // The program ended after the lines looked at so far: what they began did not go on.
    bool programEnded = false;
    // The end of a request was passed over: the reception start before it is the request's.
    bool requestPassed = false;
    // The texts of the two lines after the one looked at.
    QString next, afterNext;

    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        const QDateTime time = lineTime(line);
        if (!time.isValid())
            continue; // the cut-off first line, or no logbook line at all
        const QString text = line.mid(StampLength);
        const Outcome begun = programEnded ? Outcome::Aborted : Outcome::Running;

        if (text.startsWith(SendTag)) {
            const QString what = text.mid(SendTag.size());
            if (what == LogText::TransmitEnd.mid(SendTag.size()) || what.startsWith(SendAborted)) {
                if (!sendEndSeen) {
                    sendEndSeen = true;
                    sendEnd = transfer(Direction::Sent,
                                       what.startsWith(SendAborted) ? Outcome::Aborted : Outcome::Completed,
                                       time, QString());
                }
            } else if (!what.startsWith(LastLineSent) && isSendStart(what)) {
                if (!sendEndSeen)
                    return transfer(Direction::Sent, begun, time, sentProgram(what));
                sendEnd.program = sentProgram(what);
                return sendEnd;
            }
        } else if (text.startsWith(ReceiveTag) && !sendEndSeen) {
            // A reception that began while a send ran belongs before the send's end.
            const QString what = text.mid(ReceiveTag.size());
            if (text == LogText::ReceptionStart) {
                if (!requestPassed)
                    return transfer(Direction::Received, begun, time, QString());
                requestPassed = false;
            }
            if (what.startsWith(ReceptionAborted)) {
                const qsizetype stored = what.lastIndexOf(StoredAs);
                return transfer(Direction::Received, Outcome::Aborted, time,
                                stored < 0 ? QString() : fileNameOf(what.mid(stored + StoredAs.size())));
            }
            if (what.startsWith(ReceptionRescued))
                return transfer(Direction::Received, Outcome::Rescued, time,
                                fileNameOf(what.mid(ReceptionRescued.size())));
            // The end of a reception. A request ends the same way, and its answer follows at
            // once: the answer's send, "not found", or a send that did not start (an
            // operator's send command would have its start delay logged after that).
            const bool request = next == LogText::RequestNotFound ||
                                 (next.startsWith(SendTag) && afterNext != LogText::SendDelayStart);
            if (what.contains(NamesBetween)) {
                if (!request)
                    return transfer(Direction::Received, Outcome::Completed, time, receivedProgram(what));
                requestPassed = true;
            }
        } else if (text == LogText::ProtocolEnd) {
            programEnded = true;
        }
        afterNext = next;
        next = text;
    }

    // The start of the send, or anything at all, lies before the lines given.
    if (complete)
        *complete = false;
    return sendEndSeen ? sendEnd : LastTransfer();
}
