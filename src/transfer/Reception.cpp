#include "transfer/Reception.h"

#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "library/TextHelpers.h"
#include "transfer/ReceivedName.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/ReceptionText.h"
#include "transfer/TickClock.h"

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

} // namespace

Reception::Reception(const MachineProfile &profile, ReceptionHost &host)
    : m_profile(profile), m_host(host), m_clock([] { return QDateTime::currentDateTime(); })
{
}

void Reception::Available(QStringView characters)
{
    m_state.LastControl = LastControlKind::None;
    // Characters that arrive while no reception runs are never used: a starting reception
    // replaces the line buffer, so they are not kept at all.
    if (!m_state.Receiving)
        return;
    while (!characters.isEmpty()) {
        const qsizetype take = qMin(MaxLineLength - m_state.LineBuffer.size(), characters.size());
        m_state.LineBuffer.append(characters.first(take));
        characters = characters.sliced(take);
        if (m_state.LineBuffer.size() >= MaxLineLength)
            CompleteLine();
    }
}

void Reception::StartCharArrived(QChar character)
{
    if (m_state.Receiving) {
        // A start character inside or after the program is ordinary text.
        Available(QStringView(&character, 1));
        return;
    }
    StartReception(character);
}

void Reception::CrArrived()
{
    LineEndArrived(LastControlKind::CRT);
}

void Reception::LfArrived()
{
    LineEndArrived(LastControlKind::LFD);
}

void Reception::NulArrived()
{
    if (m_state.Receiving && m_state.EndFound)
        m_host.ArmReceiveTrigger(m_state.EndWaitTicks);
    m_state.LastControl = LastControlKind::NUL;
}

void Reception::LineEndArrived(LastControlKind kind)
{
    // A doubled line end with nothing between completes one line only; the line end of the
    // other kind is ignored.
    if (m_state.Receiving && m_state.LastControl != kind && IsControlName(kind, m_profile.ReceiveLineEndName))
        CompleteLine();
    m_state.LastControl = kind;
}

void Reception::StartReception(QChar character)
{
    const QDateTime now = m_clock();
    m_state.LineBuffer = QString(character);
    m_state.NcSearchPending = false;
    m_state.NcInThisLine = false;
    if (m_profile.StartCncName.contains(character))
        m_state.NcInThisLine = true; // the NC name stands on the first line
    else
        m_state.NcSearchPending = true;
    m_state.Receiving = true;
    m_host.StopTransmission();
    m_state.EndFound = false;
    m_state.NcName.clear();
    m_state.ProgramName.clear();
    m_state.ProgramNameNext = false;
    m_state.IsRequest = false;
    m_state.EndWaitTicks = SecondsToTicks(m_profile.ExitDelay);
    Log(LogText::ReceptionStart, now);
    m_state.ReceivedLines.clear();
    m_state.ReceivedLines.append(ReceptionHeaderLine(now));
    m_host.SetStatusPanel(0, QStringLiteral("R"));
    m_host.SetStatusPanel(1, QStringLiteral("Empfang"));
    m_host.SetSendButtonEnabled(false);
}

void Reception::CompleteLine()
{
    const QString &line = m_state.LineBuffer;
    const MachineProfile &p = m_profile;

    if (m_state.NcSearchPending)
        m_state.NcInThisLine = !p.StartCncName.isEmpty() && line.contains(p.StartCncName);

    if (m_state.IsRequest) {
        // The requested name: in the program-name delimiters, or coded as an address value
        // with an extension number on a block of its own.
        ExtractDelimited(m_state.ProgramName, line, p.StartPrgName, p.EndPrgName);
        ExtractDelimited(m_state.ProgramName, line, p.SearchName, QString());
        if (!p.SearchExt.isEmpty() && line.contains(p.SearchExt))
            m_state.ProgramName +=
                QLatin1Char('.') + p.Extention + TrimBlanksAndControls(TextAfter(line, p.SearchExt));
        if (p.ClearSpace)
            m_state.ProgramName = RemoveBlanks(m_state.ProgramName);
        m_state.EndWaitTicks = SecondsToTicks(p.StopDelay);
    }

    if (m_state.ProgramNameNext) {
        ExtractDelimited(m_state.ProgramName, line, p.StartPrgName, p.EndPrgName);
        if (p.ClearSpace)
            m_state.ProgramName = RemoveBlanks(m_state.ProgramName);
        m_state.ProgramNameNext = false;
    }

    if (m_state.NcInThisLine) {
        ExtractDelimited(m_state.NcName, line, p.StartCncName, p.EndCncName);
        ExtractDelimited(m_state.ProgramName, line, p.StartPrgName, p.EndPrgName);
        if (p.ClearSpace)
            m_state.ProgramName = RemoveBlanks(m_state.ProgramName); // the NC name keeps its blanks
        m_state.IsRequest = m_state.NcName == p.RequestName;
        if (!m_state.IsRequest)
            m_state.ProgramNameNext = true;
        m_state.NcInThisLine = false;
        m_state.NcSearchPending = false;
    }

    m_host.SetStatusPanel(2, LineNamesText());

    switch (ClassifyReceivedLine(line)) {
    case ReceivedLineKind::ProgramEnd:
        m_state.EndFound = true;
        m_host.ArmReceiveTrigger(m_state.EndWaitTicks);
        m_host.RestartPacingCountdown(m_state.EndWaitTicks);
        m_host.SetStatusPanel(0, QStringLiteral("R"));
        m_host.SetStatusPanel(1, QStringLiteral("Programmende gefunden"));
        m_host.SetStatusPanel(2, line);
        break;
    case ReceivedLineKind::Data:
        m_state.EndFound = false;
        m_host.ArmReceiveTrigger(SecondsToTicks(p.BreakDelay));
        m_host.RestartPacingCountdown(0);
        m_host.SetStatusPanel(0, QStringLiteral("R"));
        m_host.SetStatusPanel(1, QStringLiteral("empfange Daten"));
        m_host.SetStatusPanel(2, line);
        break;
    case ReceivedLineKind::Other:
        break;
    }

    m_state.ReceivedLines.append(m_state.LineBuffer);
    m_state.LineBuffer.clear();
}

void Reception::ReceiveTriggerFired()
{
    if (!m_state.Receiving)
        return; // only a running reception arms the countdown
    const QDateTime now = m_clock();
    Log(LogText::ReceptionEnd(m_state.NcName, m_state.ProgramName), now);
    m_host.SetStatusPanel(0, QStringLiteral("R"));
    m_host.SetStatusPanel(1, QStringLiteral("Ende des Empfangs"));
    m_host.SetStatusPanel(2, NamesText("  ...  "));

    QString storeError;
    if (m_state.IsRequest) {
        AnswerRequest();
    } else {
        m_state.ProgramName = BuildReceivedName(m_state.NcName, m_state.ProgramName, m_profile.SaveName,
                                                m_profile.FileTime, now);
        if (!m_state.ReceivedLines.isEmpty() && !m_state.ProgramName.isEmpty()) {
            const ReceivedProgramStoreResult result = StoreReceivedProgram(
                m_profile.SourcePath, m_state.ProgramName, m_state.ReceivedLines.blocks(),
                ReceptionRescueFolders(m_profile.LogPath));
            if (!result.Stored)
                storeError = ReceivedProgramStoreMessage(result);
        }
    }

    m_state.ReceivedLines.clear();
    m_state.Receiving = false;
    m_host.LockSendControls(true);
    // Reported last: the message box lets events run, and the reception is over by now.
    if (!storeError.isEmpty())
        ShowApplicationError(storeError);
}

void Reception::AnswerRequest()
{
    // A name that would leave the program folders is refused like a missing one.
    if (!IsPlainFileName(m_state.ProgramName)) {
        Log(LogText::RequestNotFound, m_clock());
        m_host.SetStatusPanel(0, QStringLiteral("R"));
        m_host.SetStatusPanel(1, QStringLiteral("Anfrage"));
        m_host.SetStatusPanel(2, QStringLiteral("Dateiname nicht gefunden"));
        return;
    }
    m_host.PrepareSend(m_state.ProgramName);
}

void Reception::Log(const QString &text, const QDateTime &now)
{
    AppendToLogbook(m_profile.LogbookFile, LogbookLine(text, now));
}

QString Reception::NamesText(const char *separator) const
{
    return m_state.NcName + QLatin1String(separator) + m_state.ProgramName;
}

const QString &Reception::LineNamesText()
{
    // Built anew only when a name has changed: it is shown for every received line.
    if (m_lineNames.isNull() || m_lineNamesNc != m_state.NcName ||
        m_lineNamesProgram != m_state.ProgramName) {
        m_lineNamesNc = m_state.NcName;
        m_lineNamesProgram = m_state.ProgramName;
        m_lineNames = NamesText("  ...   ");
    }
    return m_lineNames;
}
