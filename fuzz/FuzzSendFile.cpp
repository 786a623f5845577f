// Harness for send preparation: a program file of any bytes, a requested name of any text
// and the profile texts that steer the preparation.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "library/MachineProfile.h"
#include "transfer/SendLineStream.h"
#include "transfer/SendPreparation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct SendFolders
{
    QTemporaryDir root;
    QString source = root.filePath(QStringLiteral("Quelle"));
    QString group = root.filePath(QStringLiteral("Gruppe"));
    SendFolders()
    {
        QDir().mkpath(source);
        QDir().mkpath(group);
    }
};

} // namespace

int FuzzSendFile(const uint8_t *data, size_t size)
{
    static const char *const sendNames[] = {"%*", "O*", "%", "?", "O?", "%?", ""};
    static SendFolders folders;

    FuzzInput in(data, size);
    MachineProfile profile; // the folders alone, without the defaults that create folders
    profile.SourcePath = folders.source;
    profile.GroupPath = folders.group;
    profile.LogPath = folders.root.path();
    profile.SendName = in.Bool() ? in.Choice(sendNames) : in.ShortText(4);
    profile.StartChar = in.ShortText(2);
    profile.StartCncName = in.ShortText(3);
    profile.EndCncName = in.ShortText(3);
    profile.EndCharStr = in.ShortText(3);
    profile.AddName = in.Bool();
    profile.StartPrgName = in.ShortText(2);
    profile.EndPrgName = in.ShortText(2);
    computeDerivedValues(profile);

    // The file lies in the source or the group folder under a fixed name; the request asks
    // for that name or for any text a machine may send.
    const QString stored = QStringLiteral("WELLE.P0815");
    const bool inGroup = in.Bool();
    const QString name = in.Bool() ? stored : in.ShortText(12);
    const QByteArray content = in.Rest();
    {
        QFile file(QDir(inGroup ? folders.group : folders.source).filePath(stored));
        FuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the program file");
        file.write(content);
    }
    // The file's lines hold no line end and no NUL (the profile's texts put into them later
    // may: they are the user's).
    for (const QString &line : splitSendLines(content))
        FuzzCheck(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)),
                  "a line end or NUL inside a line of the file", line);

    const PreparedQueue prepared = prepareSendQueue(profile, name);
    if (!prepared.path.isEmpty()) {
        const QString folder = QFileInfo(prepared.path).absolutePath();
        FuzzCheck(folder == QDir(folders.source).absolutePath() ||
                      folder == QDir(folders.group).absolutePath(),
                  "a requested name reached outside the program folders", prepared.path);
    }
    if (prepared.result == PreparedQueue::Result::Ready) {
        FuzzCheck(prepared.sendIndex >= 0 && prepared.sendIndex <= prepared.sendLast &&
                      prepared.sendLast < prepared.lines.size(),
                  "the lines to send lie outside the queue");
    }

    // Read while it is sent, the file gives the same result and, from the first line to
    // send on, the same lines.
    SendLineStream stream;
    const SendLineStream::Result streamed = stream.open(profile, name);
    FuzzCheck(streamed == prepared.result,
              "the streamed program and the prepared queue disagree on the result");
    if (streamed == PreparedQueue::Result::Ready) {
        qsizetype index = prepared.sendIndex;
        for (QString line; stream.next(line); ++index)
            FuzzCheck(index <= prepared.sendLast && line == prepared.lines.at(index),
                      "a streamed line differs from the prepared queue", line);
        FuzzCheck(index == prepared.sendLast + 1, "the streamed program ends early");
    }
    stream.close();
    QFile::remove(QDir(folders.source).filePath(stored));
    QFile::remove(QDir(folders.group).filePath(stored));
    return 0;
}
