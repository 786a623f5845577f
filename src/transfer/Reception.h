#pragma once

#include "library/MachineProfile.h"
#include "transfer/ReceptionHost.h"
#include "transfer/ReceptionState.h"
#include "transfer/StrayCharacters.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <list>

// The names the receive path finds in the lines of a reception (without the header line).
struct ReceivedNames
{
    QString NcName;
    QString ProgramName;
    bool IsRequest = false;
};
ReceivedNames findReceivedNames(const MachineProfile &profile, const QStringList &lines);

class ReceptionJournal;
struct ReceivedProgramStoreResult;

// The receive path: turns the serial events into received lines, finds the NC name and the
// program name, recognises requests and program ends, and at the end of the reception stores
// the program or answers the request.
//
// The serial layer calls Available() with the characters that precede a matched trigger,
// then the handler of the trigger with the matched character.
class Reception
{
public:
    // The longest line kept: a longer run without a line end is completed as a line at
    // this length, so a line that never ends cannot make the buffer grow without bound.
    static constexpr qsizetype MaxLineLength = 64 * 1024;
    // How long the line must be quiet before a burst of stray characters is judged (2 s).
    static constexpr int QuietTicks = 36;
    // The longest logbook line written for a reception; longer names are shortened.
    static constexpr qsizetype MaxLogbookText = 200;

    // A replaced program from this size on is compared with its previous version on a pool
    // thread (a 20 MB program takes most of a second); a smaller one at once.
    static constexpr qint64 BackgroundSummaryBytes = 1024 * 1024;

    Reception(const MachineProfile &profile, ReceptionHost &host);
    // Waits for the comparisons still running and writes their logbook lines.
    ~Reception();

    // Tests fix the clock that the logbook, the header line and time-stamp names read.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    const ReceptionState &state() const { return m_state; }

    // Characters that arrived (the availability event).
    void charactersAvailable(QStringView characters);
    // The data triggers, each with the matched character read.
    void startCharArrived(QChar character);
    void crArrived();
    void lfArrived();
    void nulArrived();
    // The receive countdown has run down: the end-of-reception step; while no reception
    // runs, the line has been quiet after stray characters.
    void receiveCountdownExpired();
    // The reception is cut off (port lost, program closed): the lines so far are stored as
    // an incomplete program beside the others, never over one, and the logbook says why.
    // Returns the message for the user when the program could not be stored where it
    // belonged; empty otherwise. Does nothing while no reception runs.
    QString abort(const QString &reason);

    // Keeps a copy of each running reception on disk; none by default.
    void setJournal(ReceptionJournal *journal) { m_journal = journal; }

    // Processes LineBuffer as one finished line.
    void completeLine();

private:
    void startReception(QChar character);
    // Keeps the characters that may begin a start text of several characters.
    void keepStartTextHead(QStringView characters);
    void lineEndArrived(LastControlKind kind);
    // A character came while no reception runs.
    void strayCharactersArrived(QStringView characters);
    void reportStrayCharacters();
    // The head of a reception (before its first data or end line) is kept alive by every
    // character: a slow head is no silent line.
    void keepHeadAlive();
    void completeLineAtOtherLineEnd();
    // Takes the names from a line and adds it to the received lines.
    void takeLine(const QString &line);
    void takeRemainingLine();
    void answerRequest();
    // The common end: journal ended, lines dropped, controls unlocked.
    void finishReception(bool safe);
    void log(const QString &text, const QDateTime &now);
    void logStored(const QString &path, bool replaced, const QDateTime &now);
    void logReplaced(const ReceivedProgramStoreResult &result, const QDateTime &now);
    void writeReplacedLine(const QString &name, const QString &summary, const QDateTime &now);
    QString namesText(const char *separator) const;
    const QString &lineNamesText();

    const MachineProfile &m_profile;
    ReceptionHost &m_host;
    ReceptionState m_state;
    std::function<QDateTime()> m_clock;
    ReceptionJournal *m_journal = nullptr;
    // The names text shown with each line, and the names it was built from.
    QString m_lineNames, m_lineNamesNc, m_lineNamesProgram;
    // The last characters received while no reception runs: all but the last character of a
    // start text of several characters.
    QString m_startTextHead;
    StrayCharacters m_strayCharacters;
    // Change summaries of large replaced programs under way on the pool; each writes its
    // logbook line on this thread when it is done (its watcher is a child of m_summaryContext).
    struct PendingSummary
    {
        QString name;
        QFutureWatcher<QString> *watcher = nullptr;
    };
    std::list<PendingSummary> m_pendingSummaries;
    QObject m_summaryContext;
};
