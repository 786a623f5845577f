// Harness for the receive path: any bytes from the machine, through the real serial
// component over a pseudo-terminal and its data triggers, into the line assembly, with the
// profile's delimiters taken from the input too. The bytes go over the line twice, once in
// one piece and once in chunks whose sizes come from the input, and both receptions must
// keep the same lines and names; for a one-character start character they must also match
// the receive path fed directly, the way the component promises to split its events.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "library/ApplicationError.h"
#include "library/MachineProfile.h"
#include "transfer/ReceivedName.h"
#include "transfer/Reception.h"
#include "transfer/ReceptionText.h"
#include "transfer/SerialPort.h"
#include "transfer/TickClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <memory>
#include <vector>

namespace {

const QDateTime Moment(QDate(2024, 12, 14), QTime(10, 58, 3));
constexpr int ComNumber = 7;
constexpr qsizetype MaxPayload = 16 * 1024;

// The text with control characters shown as <hex>, for the report of a broken check.
QString Visible(const QString &text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() < 0x20 && c != u'\n'
                     ? QStringLiteral("<%1>").arg(int(c.unicode()), 2, 16, QLatin1Char('0'))
                     : QString(c);
    return shown;
}

// What a reception holds once the bytes are in.
struct Outcome
{
    QByteArray lines;
    QString lineBuffer;
    QString ncName;
    QString programName;
    bool receiving = false;
    bool isRequest = false;
    bool endFound = false;

    bool operator==(const Outcome &) const = default;
    QString describe() const
    {
        return QStringLiteral("receiving %1 request %2 end %3 nc [%4] prg [%5] buffer [%6]\nlines:\n%7")
            .arg(receiving)
            .arg(isRequest)
            .arg(endFound)
            .arg(Visible(ncName), Visible(programName), Visible(lineBuffer.left(200)),
                 Visible(Cp1252::decode(lines.left(2000))));
    }
};

class RecordingHost : public ReceptionHost
{
public:
    QStringList requested;
    void showStatus(StatusPanel, const QString &) override {}
    void armReceiveCountdown(int) override {}
    void armQuietCountdown(int) override {}
    void stopTransmission() override {}
    void restartPacingCountdown(int) override {}
    void setSendEnabled(bool) override {}
    void setSendControlsEnabled(bool) override {}
    void answerRequest(const QString &fileName) override { requested << fileName; }
    void lockMachineChoice(bool) override {}
    void reportError(const QString &) override {}
};

Outcome OutcomeOf(const Reception &reception)
{
    const ReceptionState &s = reception.state();
    return {s.ReceivedLines.fileContent(),
            s.LineBuffer,
            s.NcName,
            s.ProgramName,
            s.Receiving,
            s.IsRequest,
            s.EndFound};
}

// The pseudo-terminal and the port, opened once and kept for every input.
struct PortRig
{
    TestEnvironment environment;
    PseudoTerminal pty;
    VirtualTickClock clock;
    SerialPort port{clock};
    QString sourceFolder = environment.path(QStringLiteral("Quelle"));

    Reception *receiver = nullptr;
    qint64 readCount = 0;
    SerialPort::TriggerHandle nul = 0, cr = 0, lf = 0, start = 0;

    PortRig()
    {
        QDir().mkpath(sourceFolder);
        pty.mapToComPort(ComNumber);
        port.setComNumber(ComNumber);
        port.setHwFlowOptions(0);
        port.setOpen(true);
        port.setAvailThreshold(1);
        // Wired as the main window wires the receive path: the availability event reads
        // every announced character, each data trigger its one character.
        QObject::connect(&port, &SerialPort::charactersAvailable, &port, [this](int count) {
            QString characters;
            characters.reserve(count);
            for (int i = 0; i < count; ++i)
                characters.append(port.readChar());
            readCount += count;
            receiver->charactersAvailable(characters);
        });
        QObject::connect(&port, &SerialPort::dataTriggerMatched, &port,
                         [this](SerialPort::TriggerHandle handle) {
                             const QChar c = port.readChar();
                             ++readCount;
                             if (handle == start)
                                 receiver->startCharArrived(c);
                             else if (handle == cr)
                                 receiver->crArrived();
                             else if (handle == lf)
                                 receiver->lfArrived();
                             else if (handle == nul)
                                 receiver->nulArrived();
                         });
    }

    void RegisterTriggers(const QString &startChar)
    {
        for (const SerialPort::TriggerHandle h : {nul, cr, lf, start})
            port.unregisterTrigger(h);
        nul = port.registerTextTrigger(QString(QChar(0)), true);
        cr = port.registerTextTrigger(QStringLiteral("\r"), true);
        lf = port.registerTextTrigger(QStringLiteral("\n"), true);
        start = port.registerTextTrigger(startChar, true);
    }

    // Sends the payload from the machine's end in the given chunks, each after the program
    // has read everything before it, and waits until the program has read all of it.
    void Feed(Reception &reception, const QByteArray &payload, const std::vector<int> &chunks)
    {
        FuzzCheck(port.isOpen(), "the port closed during the input");
        receiver = &reception;
        readCount = 0;
        qsizetype pos = 0;
        size_t next = 0;
        QDeadlineTimer deadline(20000);
        while (pos < payload.size()) {
            const int size = chunks.empty() ? int(payload.size()) : chunks[next++ % chunks.size()];
            const QByteArray chunk = payload.mid(pos, size);
            pos += chunk.size();
            pty.write(chunk);
            while (readCount < pos && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            FuzzCheck(readCount == pos, "the program did not read every byte",
                      QStringLiteral("%1 of %2").arg(readCount).arg(pos));
        }
        receiver = nullptr;
    }
};

PortRig &Rig()
{
    static std::unique_ptr<PortRig> rig;
    if (!rig) {
        setApplicationErrorHandler([](const QString &) {});
        rig = std::make_unique<PortRig>();
    }
    // Another harness may have pointed the settings elsewhere.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, rig->environment.userSettingsDir());
    return *rig;
}

// The receive path fed directly, split as the component promises: the characters before a
// trigger character through Available, then the trigger. For a start character of one
// character that is none of the line-end and NUL characters.
void FeedDirectly(Reception &reception, const QByteArray &payload, QChar startChar)
{
    const auto fold = [](QChar c) { return Cp1252::encode(QString(c).toLower()); };
    const QByteArray startFold = fold(startChar);
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            reception.charactersAvailable(pending);
        pending.clear();
    };
    for (const QChar c : Cp1252::decode(payload)) {
        const bool isStart = fold(c).size() == 1 ? fold(c) == startFold : QString(c) == QString(startChar);
        if (c == u'\r' || c == u'\n' || c == QChar(0) || isStart) {
            flush();
            if (c == u'\r')
                reception.crArrived();
            else if (c == u'\n')
                reception.lfArrived();
            else if (c == QChar(0))
                reception.nulArrived();
            else
                reception.startCharArrived(c);
        } else {
            pending.append(c);
        }
    }
    flush();
}

} // namespace

int FuzzReception(const uint8_t *data, size_t size)
{
    static const char *const startChars[] = {"%", ":", "O", "", "%%", "\r"};
    static const char *const lineEnds[] = {"LFD", "CRT", "NUL", ""};
    static const char *const schemes[] = {"PRG", "CNC", "PRG CNC", "CNC PRG", ""};

    PortRig &rig = Rig();
    FuzzInput in(data, size);
    MachineProfile profile;
    profile.StartChar = in.Bool() ? in.Choice(startChars) : in.ShortText(2);
    profile.ReceiveLineEndName = in.Choice(lineEnds);
    profile.StartCncName = in.ShortText(3);
    profile.EndCncName = in.ShortText(3);
    profile.StartPrgName = in.ShortText(3);
    profile.EndPrgName = in.ShortText(3);
    profile.RequestName = in.ShortText(4);
    profile.SearchName = in.ShortText(2);
    profile.SearchExt = in.ShortText(2);
    profile.Extention = in.ShortText(2);
    profile.ClearSpace = in.Bool();
    profile.SaveName = in.Choice(schemes);
    profile.FileTime = in.Bool();
    profile.SourcePath = rig.sourceFolder;
    profile.LogPath = rig.environment.path(QStringLiteral("Log"));
    profile.LogbookFile = rig.environment.path(QStringLiteral("Logbuch.txt"));
    std::vector<int> chunks(in.InRange(1, 8));
    for (int &chunk : chunks)
        chunk = 1 + in.Byte() * (in.Bool() ? 1 : 16);
    const QByteArray payload = in.Rest().left(MaxPayload);

    RecordingHost wholeHost, chunkedHost, directHost;
    Reception whole(profile, wholeHost), chunked(profile, chunkedHost), direct(profile, directHost);
    for (Reception *r : {&whole, &chunked, &direct})
        r->setClock([] { return Moment; });

    rig.RegisterTriggers(profile.StartChar);
    rig.Feed(whole, payload, {});
    rig.RegisterTriggers(profile.StartChar);
    rig.Feed(chunked, payload, chunks);
    const Outcome expected = OutcomeOf(whole);
    FuzzCheck(
        OutcomeOf(chunked) == expected, "chunks change the reception",
        QStringLiteral("whole:\n%1\nchunked:\n%2").arg(expected.describe(), OutcomeOf(chunked).describe()));

    const QChar startChar = profile.StartChar.size() == 1 ? profile.StartChar.front() : QChar();
    if (!startChar.isNull() && startChar != u'\r' && startChar != u'\n') {
        FeedDirectly(direct, payload, startChar);
        FuzzCheck(
            OutcomeOf(direct) == expected, "the port splits its events otherwise than promised",
            QStringLiteral("port:\n%1\ndirect:\n%2").arg(expected.describe(), OutcomeOf(direct).describe()));
    }

    // The end of the reception: a program is stored as a file directly in the source folder
    // with exactly the lines received, and the rest of the line buffer without a closing
    // start text as its last line (nothing for a header line alone); a request names a
    // plain file and stores nothing.
    if (expected.receiving) {
        chunked.receiveCountdownExpired();
        QString rest = expected.lineBuffer;
        if (!profile.StartChar.isEmpty() && rest.endsWith(profile.StartChar, Qt::CaseInsensitive))
            rest.chop(profile.StartChar.size());
        const QByteArray lines =
            rest.isEmpty() ? expected.lines : expected.lines + Cp1252::encode(rest) + "\r\n";
        const QStringList files = QDir(rig.sourceFolder).entryList(QDir::Files | QDir::Hidden);
        if (chunked.state().IsRequest) {
            FuzzCheck(files.isEmpty(), "a request stored a file");
            for (const QString &name : chunkedHost.requested)
                FuzzCheck(isPlainFileName(name), "a request names a path", name);
        } else if (lines.count("\r\n") <= 1) {
            FuzzCheck(files.isEmpty(), "a reception of no line stored a file", files.join(u'|'));
        } else {
            FuzzCheck(files.size() == 1, "the received program was not stored as one file", files.join(u'|'));
            QFile stored(QDir(rig.sourceFolder).filePath(files.value(0)));
            const QByteArray content = stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
            FuzzCheck(content == lines, "the stored file differs from the received lines", files.value(0));
            stored.remove();
            // Nothing is lost: every character from the start text on that is not NUL, Cr or
            // Lf reaches the stored lines, in order (only a closing start text at the very end
            // may be left out).
            const QString &start = profile.StartChar;
            const qsizetype begin = Cp1252::decode(payload).indexOf(start, 0, Qt::CaseInsensitive);
            if (!start.contains(u'\r') && !start.contains(u'\n') && !start.contains(QChar(0)) && begin >= 0) {
                QString sent = Cp1252::decode(payload).mid(begin);
                sent.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); });
                QString got = Cp1252::decode(content.mid(content.indexOf("\r\n") + 2));
                got.remove(QStringLiteral("\r\n"));
                FuzzCheck(got == sent || (sent.endsWith(start, Qt::CaseInsensitive) &&
                                          got == sent.chopped(start.size())),
                          "a received character did not reach the stored lines",
                          QStringLiteral("sent [%1]\nstored [%2]").arg(sent, got));
            }
        }
    }
    return 0;
}
