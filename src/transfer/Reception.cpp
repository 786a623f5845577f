#include "transfer/Reception.h"

#include "library/Cp1252.h"
#include "library/Logbook.h"
#include "library/TextHelpers.h"
#include "transfer/ReceivedName.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/ReceptionJournal.h"
#include "transfer/ReceptionText.h"
#include "transfer/TickClock.h"
#include "versions/ProgramComparison.h"
#include "versions/ProgramVersions.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Whether `name` (the line end the machine profile asks for) names the control character.
// Asked for every received line end, so compared in place.
bool IsControlName(LastControlKind kind, const QString &name)
{
    const char *wanted = nullptr;
    switch (kind) {
    case LastControlKind::CRT:
        wanted = "CRT";
        break;
    case LastControlKind::LFD:
        wanted = "LFD";
        break;
    case LastControlKind::NUL:
        wanted = "NUL";
        break;
    case LastControlKind::None:
        return false;
    }
    return name.size() == 3 && name.at(0) == QLatin1Char(wanted[0]) && name.at(1) == QLatin1Char(wanted[1]) &&
           name.at(2) == QLatin1Char(wanted[2]);
}

// Sets up the search for the names at the start of a reception.
void BeginNameSearch(ReceptionState &state, const MachineProfile &p, QChar startCharacter)
{
    state.NcSearchPending = false;
    state.NcInThisLine = false;
    if (p.StartCncName.contains(startCharacter))
        state.NcInThisLine = true; // the NC name stands on the first line
    else
        state.NcSearchPending = true;
    state.NcName.clear();
    state.ProgramName.clear();
    state.ProgramNameNext = false;
    state.IsRequest = false;
}

// The text of a line that the names are looked for in. The first line begins with the start
// text; of a start text of several characters ("%%") only the last character stays, so
// that the NC name is looked for after it as after a start text of one.
QString NameSearchText(const MachineProfile &p, const QString &line, bool firstLine)
{
    const qsizetype head = p.StartChar.size() - 1;
    if (!firstLine || head <= 0 || !line.startsWith(p.StartChar, Qt::CaseInsensitive))
        return line;
    return line.mid(head);
}

// Takes the NC name, the program name and the request mark from one completed line.
void TakeNamesFromLine(ReceptionState &state, const MachineProfile &p, const QString &line)
{
    if (state.NcSearchPending)
        state.NcInThisLine = !p.StartCncName.isEmpty() && line.contains(p.StartCncName);

    if (state.IsRequest) {
        // The requested name: in the program-name delimiters, or coded as an address value
        // with an extension number on a block of its own.
        extractDelimited(state.ProgramName, line, p.StartPrgName, p.EndPrgName);
        extractDelimited(state.ProgramName, line, p.SearchName, QString());
        if (!p.SearchExt.isEmpty() && line.contains(p.SearchExt))
            state.ProgramName +=
                QLatin1Char('.') + p.Extention + trimBlanksAndControls(textAfter(line, p.SearchExt));
        if (p.ClearSpace)
            state.ProgramName = removeBlanks(state.ProgramName);
    }

    if (state.ProgramNameNext) {
        extractDelimited(state.ProgramName, line, p.StartPrgName, p.EndPrgName);
        if (p.ClearSpace)
            state.ProgramName = removeBlanks(state.ProgramName);
        state.ProgramNameNext = false;
    }

    if (state.NcInThisLine) {
        extractDelimited(state.NcName, line, p.StartCncName, p.EndCncName);
        extractDelimited(state.ProgramName, line, p.StartPrgName, p.EndPrgName);
        if (p.ClearSpace)
            state.ProgramName = removeBlanks(state.ProgramName); // the NC name keeps its blanks
        // An empty request name marks no request: every reception without an NC name
        // would be taken for one and never stored.
        state.IsRequest = !p.RequestName.isEmpty() && state.NcName == p.RequestName;
        if (!state.IsRequest)
            state.ProgramNameNext = true;
        state.NcInThisLine = false;
        state.NcSearchPending = false;
    }
}

// A name as the logbook shows it: at most 80 characters.
QString shortened(const QString &name)
{
    return shortenedText(name, 80);
}

} // namespace

ReceivedNames findReceivedNames(const MachineProfile &profile, const QStringList &lines)
{
    ReceptionState state;
    if (lines.isEmpty())
        return {};
    // The start character is the last of the start text, which begins the first line.
    const qsizetype at = qMax<qsizetype>(0, profile.StartChar.size() - 1);
    const QChar startCharacter = at < lines.first().size() ? lines.first().at(at) : QChar();
    BeginNameSearch(state, profile, startCharacter);
    for (qsizetype i = 0; i < lines.size(); ++i)
        TakeNamesFromLine(state, profile, NameSearchText(profile, lines.at(i), i == 0));
    return {state.NcName, state.ProgramName, state.IsRequest};
}

Reception::Reception(const MachineProfile &profile, ReceptionHost &host)
    : m_profile(profile), m_host(host), m_clock([] { return QDateTime::currentDateTime(); })
{
}

Reception::~Reception()
{
    // The watchers die with m_summaryContext unheard; the lines are written here instead.
    for (PendingSummary &pending : m_pendingSummaries) {
        pending.watcher->disconnect();
        writeReplacedLine(pending.name, pending.watcher->future().result(), m_clock());
    }
}

void Reception::charactersAvailable(QStringView characters)
{
    m_state.LastControl = LastControlKind::None;
    // Characters that arrive while no reception runs are never used: a starting reception
    // replaces the line buffer. Only the last few are kept, for a start text of several
    // characters, whose last character alone comes with the trigger.
    if (!m_state.Receiving) {
        keepStartTextHead(characters);
        strayCharactersArrived(characters);
        return;
    }
    if (m_state.OtherLineEndPending)
        completeLineAtOtherLineEnd();
    keepHeadAlive();
    while (!characters.isEmpty()) {
        const qsizetype take = qMin(MaxLineLength - m_state.LineBuffer.size(), characters.size());
        m_state.LineBuffer.append(characters.first(take));
        characters = characters.sliced(take);
        if (m_state.LineBuffer.size() >= MaxLineLength)
            completeLine();
    }
}

void Reception::startCharArrived(QChar character)
{
    if (m_state.Receiving) {
        // A start character inside or after the program is ordinary text.
        charactersAvailable(QStringView(&character, 1));
        return;
    }
    startReception(character);
}

void Reception::crArrived()
{
    lineEndArrived(LastControlKind::CRT);
}

void Reception::lfArrived()
{
    lineEndArrived(LastControlKind::LFD);
}

void Reception::nulArrived()
{
    // NULs are the leader and trailer of every punched program: no stray characters.
    if (!m_state.Receiving)
        keepStartTextHead(QStringView(u"\0", 1));
    if (m_state.Receiving) {
        keepHeadAlive();
        if (m_state.EndFound)
            m_host.armReceiveCountdown(m_state.EndWaitTicks);
    }
    m_state.LastControl = LastControlKind::NUL;
}

void Reception::lineEndArrived(LastControlKind kind)
{
    if (!m_state.Receiving) {
        const QStringView character = kind == LastControlKind::CRT ? QStringView(u"\r") : QStringView(u"\n");
        keepStartTextHead(character);
        strayCharactersArrived(character);
        m_state.LastControl = kind;
        return;
    }
    keepHeadAlive();
    // A doubled line end with nothing between completes one line only.
    const bool doubled = m_state.LastControl == kind;
    if (IsControlName(kind, m_profile.ReceiveLineEndName)) {
        m_state.SetLineEndSeen = true;
        m_state.OtherLineEndPending = false;
        if (!doubled)
            completeLine();
    } else if (!m_state.SetLineEndSeen && !doubled) {
        // The other kind ends lines until the set kind turns up. The first one waits for
        // the next character: the set kind right after it makes a pair such as Cr Lf.
        if (m_state.OtherLineEnds)
            completeLine();
        else
            m_state.OtherLineEndPending = true;
    }
    m_state.LastControl = kind;
}

// A character followed the first line end of the other kind: the machine ends its lines
// that way. The line is completed there, and the logbook says once what to set.
void Reception::completeLineAtOtherLineEnd()
{
    m_state.OtherLineEndPending = false;
    m_state.OtherLineEnds = true;
    const bool lf = IsControlName(LastControlKind::LFD, m_profile.ReceiveLineEndName);
    const QString finding =
        QStringLiteral(
            "Die Maschine beendet Zeilen mit %1, eingestellt ist %2 – Transfer Konfiguration anpassen")
            .arg(lf ? QStringLiteral("Cr") : QStringLiteral("Lf"),
                 lf ? QStringLiteral("Lf") : QStringLiteral("Cr"));
    log(QStringLiteral(" [R] ") + finding, m_clock());
    m_host.reportLineHint(finding);
    completeLine();
}

void Reception::keepHeadAlive()
{
    if (!m_state.BodySeen)
        m_host.armReceiveCountdown(secondsToTicks(m_profile.BreakDelay));
}

void Reception::strayCharactersArrived(QStringView characters)
{
    const auto &bytes = Cp1252::lookupTables().fromUnicode;
    for (const QChar c : characters) {
        const qint16 byte = bytes[c.unicode()];
        m_strayCharacters.add(byte < 0 ? '?' : static_cast<unsigned char>(byte));
    }
    m_host.armQuietCountdown(QuietTicks);
}

// The line has been quiet after characters that started no reception: one logbook line and
// status text for the whole burst, naming the setting that may be at fault.
void Reception::reportStrayCharacters()
{
    const QString text = m_strayCharacters.report(m_profile);
    m_strayCharacters.clear();
    if (text.isEmpty())
        return;
    log(text, m_clock());
    m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
    m_host.showStatus(StatusPanel::Activity, QStringLiteral("Zeichen ohne Startzeichen"));
    m_host.showStatus(StatusPanel::Detail, text.mid(5)); // without " [R] "
    m_host.reportLineHint(text.mid(5));
}

void Reception::keepStartTextHead(QStringView characters)
{
    const qsizetype keep = m_profile.StartChar.size() - 1;
    if (keep <= 0)
        return;
    if (characters.size() >= keep) {
        m_startTextHead = characters.last(keep).toString();
    } else {
        m_startTextHead.append(characters);
        if (m_startTextHead.size() > keep)
            m_startTextHead.remove(0, m_startTextHead.size() - keep);
    }
}

void Reception::startReception(QChar character)
{
    const QDateTime now = m_clock();
    // A start text of several characters begins the first line whole, as it came (its
    // letters may differ in case from the setting).
    const QString head = m_profile.StartChar.chopped(qMin<qsizetype>(1, m_profile.StartChar.size()));
    if (!head.isEmpty() && m_startTextHead.compare(head, Qt::CaseInsensitive) != 0)
        m_startTextHead = head;
    m_state.LineBuffer = head.isEmpty() ? QString(character) : m_startTextHead + character;
    m_startTextHead.clear();
    m_strayCharacters.clear(); // what came before formed the start text
    // The start character is a character: a line end right after it ends the first line,
    // whatever line end came before it.
    m_state.LastControl = LastControlKind::None;
    m_state.BodySeen = false;
    m_state.SetLineEndSeen = false;
    m_state.OtherLineEndPending = false;
    m_state.OtherLineEnds = false;
    BeginNameSearch(m_state, m_profile, character);
    m_state.Receiving = true;
    m_host.stopTransmission();
    m_state.EndFound = false;
    m_state.EndWaitTicks = secondsToTicks(m_profile.ExitDelay);
    log(LogText::ReceptionStart, now);
    m_state.ReceivedLines.clear();
    // A long reception waits on the disk, beside the journal, not in memory.
    m_state.ReceivedLines.setSpillFolder(m_journal ? m_journal->folder() : QString());
    m_state.ReceivedLines.append(receptionHeaderLine(now));
    if (m_journal)
        m_journal->start(m_profile.MachineName, m_state.ReceivedLines);
    m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
    m_host.showStatus(StatusPanel::Activity, QStringLiteral("Empfang"));
    m_host.setSendEnabled(false);
    // The program belongs to this machine: no switch of machine or port until it is stored.
    m_host.lockMachineChoice(true);
    // Locked controls need an end in sight: a reception in which no data line comes (noise
    // that held the start character) ends after BreakDelay like one whose data stopped.
    m_host.armReceiveCountdown(secondsToTicks(m_profile.BreakDelay));
}

void Reception::completeLine()
{
    const QString &line = m_state.LineBuffer;
    const MachineProfile &p = m_profile;

    // A request waits StopDelay after its end, from the line after the request line on.
    const bool wasRequest = m_state.IsRequest;
    TakeNamesFromLine(m_state, p, NameSearchText(p, line, m_state.ReceivedLines.count() == 1));
    if (wasRequest)
        m_state.EndWaitTicks = secondsToTicks(p.StopDelay);

    m_host.showStatus(StatusPanel::Detail, lineNamesText());

    switch (classifyReceivedLine(line)) {
    case ReceivedLineKind::ProgramEnd:
        m_state.BodySeen = true;
        m_state.EndFound = true;
        m_host.armReceiveCountdown(m_state.EndWaitTicks);
        m_host.restartPacingCountdown(m_state.EndWaitTicks);
        m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
        m_host.showStatus(StatusPanel::Activity, QStringLiteral("Programmende gefunden"));
        m_host.showStatus(StatusPanel::Detail, line);
        break;
    case ReceivedLineKind::Data:
        m_state.BodySeen = true;
        m_state.EndFound = false;
        m_host.armReceiveCountdown(secondsToTicks(p.BreakDelay));
        m_host.restartPacingCountdown(0);
        m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
        m_host.showStatus(StatusPanel::Activity, QStringLiteral("empfange Daten"));
        m_host.showStatus(StatusPanel::Detail, line);
        break;
    case ReceivedLineKind::Other:
        break;
    }

    m_state.ReceivedLines.append(m_state.LineBuffer);
    m_state.LineBuffer.clear();
}

void Reception::receiveCountdownExpired()
{
    if (!m_state.Receiving) {
        reportStrayCharacters(); // the line has been quiet after characters of no reception
        return;
    }
    const QDateTime now = m_clock();
    takeRemainingLine();
    log(LogText::receptionEnd(shortened(m_state.NcName), shortened(m_state.ProgramName)), now);
    m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
    m_host.showStatus(StatusPanel::Activity, QStringLiteral("Ende des Empfangs"));
    m_host.showStatus(StatusPanel::Detail, namesText("  ...  "));

    QString storeError;
    bool safe = true; // the lines are stored somewhere, or need not be
    if (m_state.IsRequest) {
        answerRequest();
    } else {
        m_state.ProgramName = buildReceivedName(m_state.NcName, m_state.ProgramName, m_profile.SaveName,
                                                m_profile.FileTime, now);
        // The header line alone holds nothing received: no file.
        if (m_state.ReceivedLines.count() > 1 && !m_state.ProgramName.isEmpty()) {
            const ReceivedLineList &lines = m_state.ReceivedLines;
            VersionKeeping keeping;
            keeping.Enabled = true;
            keeping.Origin = ProgramVersions::Received;
            keeping.Days = m_profile.VersionDays;
            keeping.AtLeast = m_profile.VersionMinimum;
            keeping.Now = now;
            keeping.IgnoreReceptionHeader = true;
            const ReceivedProgramStoreResult result = storeReceivedProgram(
                m_profile.SourcePath, m_state.ProgramName,
                [&lines](QIODevice &device) { return lines.writeTo(device); },
                receptionRescueFolders(m_profile.LogPath), keeping);
            if (!result.Stored)
                storeError = receivedProgramStoreMessage(result);
            safe = result.Stored || !result.RescuedPath.isEmpty();
            if (safe)
                logStored(result.Stored ? result.Path : result.RescuedPath, result.Replaced, now);
            if (result.Stored && result.Replaced)
                logReplaced(result, now);
        }
    }

    finishReception(safe);
    // Reported last, when the reception is over.
    if (!storeError.isEmpty())
        m_host.reportError(storeError);
}

// What is left in the line buffer when the reception ends is its last line: a last block
// without a line end («N30 M30%») belongs to the program. A closing start text at its end,
// or alone, is no part of it.
void Reception::takeRemainingLine()
{
    QString rest = m_state.LineBuffer;
    const QString &startText = m_profile.StartChar;
    if (!startText.isEmpty() && rest.endsWith(startText, Qt::CaseInsensitive))
        rest.chop(startText.size());
    if (rest.isEmpty())
        return;
    TakeNamesFromLine(m_state, m_profile,
                      NameSearchText(m_profile, rest, m_state.ReceivedLines.count() == 1));
    m_state.ReceivedLines.append(rest);
    m_state.LineBuffer.clear();
}

// " [R] Gespeichert als <path> (<n> Zeilen)", and that a file of that name was replaced.
void Reception::logStored(const QString &path, bool replaced, const QDateTime &now)
{
    const qsizetype lines = m_state.ReceivedLines.count() - 1; // without the header line
    QString text = QStringLiteral(" [R] Gespeichert als %1 (%2 %3)")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(lines)
                       .arg(lines == 1 ? QStringLiteral("Zeile") : QStringLiteral("Zeilen"));
    if (replaced)
        text += QStringLiteral(", vorige Datei ersetzt");
    log(text, now);
}

// " [R] ersetzt <name>: 3 Sätze geändert, Vorversion <path>": what came back against the
// content it replaced (the header lines, which hold the times of the receptions, aside). A
// large program is compared on a pool thread, and its line written when that is done (with
// the time it is written, so that the logbook's times keep their order); the reception is
// over meanwhile and the line is free for the next one.
void Reception::logReplaced(const ReceivedProgramStoreResult &result, const QDateTime &now)
{
    const QString name = QFileInfo(result.Path).fileName();
    if (result.PreviousVersion.isEmpty()) {
        writeReplacedLine(name, QStringLiteral("keine Änderungen"), now);
        return;
    }
    const auto summarize = [previous = result.PreviousVersion, written = result.WrittenPath] {
        ComparisonOptions options;
        options.IgnoreReceptionHeader = true;
        ProgramComparison comparison;
        QString error;
        QString summary = ProgramComparison::compareFiles(previous, written, options, &comparison, &error)
                              ? comparison.summary()
                              : error;
        return summary + QStringLiteral(", Vorversion ") + QDir::toNativeSeparators(previous);
    };
    if (QFileInfo(result.WrittenPath).size() < BackgroundSummaryBytes) {
        writeReplacedLine(name, summarize(), now);
        return;
    }
    m_pendingSummaries.push_back({name, new QFutureWatcher<QString>(&m_summaryContext)});
    const auto pending = std::prev(m_pendingSummaries.end());
    QObject::connect(pending->watcher, &QFutureWatcherBase::finished, &m_summaryContext, [this, pending] {
        writeReplacedLine(pending->name, pending->watcher->result(), m_clock());
        pending->watcher->deleteLater();
        m_pendingSummaries.erase(pending);
    });
    pending->watcher->setFuture(QtConcurrent::run(summarize));
}

void Reception::writeReplacedLine(const QString &name, const QString &summary, const QDateTime &now)
{
    // Written whole: the path of the version is what the line is for.
    appendToLogbook(m_profile.LogbookFile,
                    logbookLine(QStringLiteral(" [R] ersetzt %1: %2").arg(shortened(name), summary), now));
}

void Reception::finishReception(bool safe)
{
    if (m_journal)
        m_journal->finish(safe);
    m_state.ReceivedLines.clear();
    m_state.Receiving = false;
    m_host.setSendControlsEnabled(true);
    m_host.lockMachineChoice(false);
}

QString Reception::abort(const QString &reason)
{
    if (!m_state.Receiving)
        return QString();
    const QDateTime now = m_clock();
    QString logText = QStringLiteral(" [R] Empfang abgebrochen: ") + reason;
    QString storeError;
    bool safe = true;
    // The line being assembled is kept too: it is part of what the machine sent.
    if (!m_state.LineBuffer.isEmpty()) {
        m_state.ReceivedLines.append(m_state.LineBuffer);
        m_state.LineBuffer.clear();
    }
    // A request is never stored, and a header line alone holds nothing received.
    if (!m_state.IsRequest && m_state.ReceivedLines.count() > 1) {
        const QString name = buildReceivedName(m_state.NcName, m_state.ProgramName, m_profile.SaveName,
                                               m_profile.FileTime, now);
        const ReceivedLineList &lines = m_state.ReceivedLines;
        const ReceivedProgramStoreResult result = storeIncompleteProgram(
            m_profile.SourcePath, name, [&lines](QIODevice &device) { return lines.writeTo(device); },
            receptionRescueFolders(m_profile.LogPath));
        const QString stored = result.Stored ? result.Path : result.RescuedPath;
        safe = !stored.isEmpty();
        logText += safe ? QStringLiteral(", gespeichert als ") + QDir::toNativeSeparators(stored)
                        : QStringLiteral(", nicht gespeichert");
        if (!result.Stored)
            storeError = receivedProgramStoreMessage(result);
        m_state.ProgramName = QFileInfo(stored).fileName();
    }
    log(logText, now);
    m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
    m_host.showStatus(StatusPanel::Activity, QStringLiteral("Empfang abgebrochen"));
    m_host.showStatus(StatusPanel::Detail, reason);
    finishReception(safe);
    return storeError;
}

void Reception::answerRequest()
{
    // A name that would leave the program folders is refused like a missing one.
    if (!isPlainFileName(m_state.ProgramName)) {
        log(LogText::RequestNotFound, m_clock());
        m_host.showStatus(StatusPanel::Mode, QStringLiteral("R"));
        m_host.showStatus(StatusPanel::Activity, QStringLiteral("Anfrage"));
        m_host.showStatus(StatusPanel::Detail, QStringLiteral("Dateiname nicht gefunden"));
        return;
    }
    m_host.answerRequest(m_state.ProgramName);
}

void Reception::log(const QString &text, const QDateTime &now)
{
    // Names taken from a reception without line ends can be as long as a whole line.
    appendToLogbook(m_profile.LogbookFile, logbookLine(shortenedText(text, MaxLogbookText), now));
}

QString Reception::namesText(const char *separator) const
{
    return m_state.NcName + QLatin1String(separator) + m_state.ProgramName;
}

const QString &Reception::lineNamesText()
{
    // Built anew only when a name has changed: it is shown for every received line.
    if (m_lineNames.isNull() || m_lineNamesNc != m_state.NcName ||
        m_lineNamesProgram != m_state.ProgramName) {
        m_lineNamesNc = m_state.NcName;
        m_lineNamesProgram = m_state.ProgramName;
        m_lineNames = namesText("  ...   ");
    }
    return m_lineNames;
}
