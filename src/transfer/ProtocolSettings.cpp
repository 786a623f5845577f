#include "transfer/ProtocolSettings.h"

#include <QDir>

namespace {

// The text that ends a name is trimmed like the other texts, except that a blank typed
// alone stays one blank ("the name ends at the first blank"); trimmed away it would mean
// "to the end of the line".
QString endDelimiter(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() && typed.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : trimmed;
}

const QString Cr = QStringLiteral("Cr");
const QString Lf = QStringLiteral("Lf");

QString Shown(int value, SpinRange range)
{
    return QString::number(spinShownValue(value, range));
}

// A leader or trailer count typed as a decimal number (blanks around it and a sign allowed).
bool TakeOverCount(const QString &text, const QString &caption, int &count, QString &message)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok) {
        message = QStringLiteral("%1: '%2' ist keine gültige ganze Zahl.").arg(caption.trimmed(), text);
        return false;
    }
    if (number > MaximumLeaderCount) {
        message = QStringLiteral("%1: höchstens %2 Zeichen.").arg(caption.trimmed()).arg(MaximumLeaderCount);
        return false;
    }
    count = number;
    return true;
}

} // namespace

ProtocolControls protocolControlsFromProfile(const MachineProfile &p)
{
    ProtocolControls c;
    c.SourcePath = p.SourcePath;
    c.GroupPath = p.GroupPath;
    c.LogPath = p.LogPath;

    c.StartDelay = Shown(p.StartDelay, StartDelayRange);
    c.SendDelay = Shown(p.SendDelay, SendDelayRange);
    c.LineDelay = Shown(p.LineDelay, LineDelayRange);
    c.StopDelay = Shown(p.StopDelay, StopDelayRange);
    c.ExitDelay = Shown(p.ExitDelay, ExitDelayRange);
    c.BreakDelay = Shown(p.BreakDelay, BreakDelayRange);

    c.StartCtlChar = p.StartCtlChar;
    c.StartChar = p.StartChar;
    c.Header = QString::number(p.Header);
    c.Trailer = QString::number(p.Trailer);
    c.AddName = p.AddName;
    c.LabelA = p.SndEndOfLine.left(2);
    c.LabelB = p.SndEndOfLine.mid(2, 2);
    c.SendName = p.SendName;
    c.EndCharStr = p.EndCharStr;
    c.CheckEndProg = p.CheckEndProg;

    c.StartCncName = p.StartCncName;
    c.EndCncName = p.EndCncName;
    c.StartPrgName = p.StartPrgName;
    c.EndPrgName = p.EndPrgName;
    c.SearchName = p.SearchName;
    c.SearchExt = p.SearchExt;
    c.Extention = p.Extention;
    c.RcvCr = p.RcvEndOfLine == Cr;
    c.RcvLf = p.RcvEndOfLine == Lf;
    c.ClearSpace = p.ClearSpace;
    c.FileTime = p.FileTime;
    c.SaveName = p.SaveName;

    c.RequestName = p.RequestName;
    return c;
}

QString receptionSilencedBy(const MachineProfile &profile)
{
    if (profile.StartChar.isEmpty())
        return QStringLiteral("Kein Startzeichen eingestellt: so beginnt kein Empfang.");
    return handshakeSilencesReception(profile);
}

QString handshakeSilencesReception(const MachineProfile &profile)
{
    if (profile.SWFlowOptions == SWFlowMode::None)
        return QString();
    if (profile.XonChar == profile.XoffChar)
        return QStringLiteral("XON und XOFF sind dasselbe Zeichen (%1): mit Software-Handshake wird nichts "
                              "empfangen.")
            .arg(profile.XonChar);
    for (const int code : {profile.XonChar, profile.XoffChar})
        if (profile.StartChar.contains(QChar(code)))
            return QStringLiteral(
                       "Das Startzeichen enthält das Zeichen %1, das mit Software-Handshake als XON "
                       "oder XOFF verschluckt wird: so beginnt kein Empfang.")
                .arg(code);
    return QString();
}

ProtocolSaveResult saveProtocolControls(const ProtocolControls &c, MachineProfile &profile)
{
    // Everything goes into a copy first: a failed save leaves the profile as it was.
    MachineProfile p = profile;
    ProtocolSaveResult result;
    const auto fail = [&result](ProtocolField field, const QString &message) {
        result = {false, field, message};
        return result;
    };

    p.StartChar = c.StartChar.trimmed();
    p.EndCharStr = c.EndCharStr.trimmed();
    p.StartPrgName = c.StartPrgName.trimmed();
    p.EndPrgName = endDelimiter(c.EndPrgName);
    p.StartCncName = c.StartCncName.trimmed();
    p.EndCncName = endDelimiter(c.EndCncName);
    p.SearchName = c.SearchName.trimmed();
    p.SearchExt = c.SearchExt.trimmed();
    p.SendName = c.SendName.trimmed();
    p.SaveName = c.SaveName.trimmed();
    p.RequestName = c.RequestName.trimmed();
    p.Extention = c.Extention.trimmed();
    p.SourcePath = c.SourcePath.trimmed();
    p.GroupPath = c.GroupPath.trimmed();
    p.LogPath = c.LogPath.trimmed();
    p.StartCtlChar = c.StartCtlChar; // kept exactly as typed: leading blanks may matter to a machine

    QString message;
    if (!TakeOverCount(c.Trailer, QStringLiteral("Anzahl Ctl-Zeichen als Nachspann senden"), p.Trailer,
                       message))
        return fail(ProtocolField::Trailer, message);
    if (!TakeOverCount(c.Header, QStringLiteral("Anzahl Ctl-Zeichen als Vorspann senden"), p.Header, message))
        return fail(ProtocolField::Header, message);

    p.StartDelay = spinTextValue(c.StartDelay, StartDelayRange);
    p.SendDelay = spinTextValue(c.SendDelay, SendDelayRange);
    p.LineDelay = spinTextValue(c.LineDelay, LineDelayRange);
    p.StopDelay = spinTextValue(c.StopDelay, StopDelayRange);
    p.ExitDelay = spinTextValue(c.ExitDelay, ExitDelayRange);
    p.BreakDelay = spinTextValue(c.BreakDelay, BreakDelayRange);

    p.FileTime = c.FileTime;
    p.AddName = c.AddName;
    p.ClearSpace = c.ClearSpace;
    p.CheckEndProg = c.CheckEndProg;

    if (c.RcvCr)
        p.RcvEndOfLine = Cr;
    if (c.RcvLf)
        p.RcvEndOfLine = Lf;
    p.SndEndOfLine = c.LabelA + c.LabelB;

    // Settings under which no reception can begin are refused with the reason.
    if (const QString silenced = receptionSilencedBy(p); !silenced.isEmpty())
        return fail(ProtocolField::StartChar, silenced);

    // An empty folder field is refused before any folder is made, so a refused save has
    // no effect at all.
    const std::pair<ProtocolField, const QString *> folders[] = {
        {ProtocolField::SourcePath, &p.SourcePath},
        {ProtocolField::GroupPath, &p.GroupPath},
        {ProtocolField::LogPath, &p.LogPath},
    };
    for (const auto &[field, folder] : folders)
        if (folder->isEmpty())
            return fail(field, QStringLiteral("Unable to create directory"));
    for (const auto &[field, folder] : folders)
        if (!QDir(*folder).exists())
            QDir().mkpath(*folder); // a folder that cannot be made (no such drive) is skipped

    profile = p;
    return result;
}

QString nextFirstLineEndName(const QString &caption)
{
    return caption == Cr ? Lf : Cr;
}

QString nextSecondLineEndName(const QString &caption)
{
    if (caption == Lf)
        return BlankLineEndName;
    if (caption == BlankLineEndName)
        return Cr;
    if (caption == Cr)
        return Lf;
    return BlankLineEndName;
}
