#include "transfer/SendPreparation.h"

#include "library/Cp1252.h"
#include "library/MachineProfile.h"
#include "library/TextHelpers.h"
#include "transfer/SendTextRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool IsBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return false;
    return true;
}

} // namespace

QString locateSendFile(const MachineProfile &profile, const QString &name, SendFileScope scope)
{
    if (!IsBareFileName(name))
        return QString();
    QStringList folders;
    for (const QString &folder : {profile.SourcePath, profile.GroupPath})
        if (!folder.isEmpty())
            folders << folder;
    const auto allowed = [&](const QString &folder, const QString &path) {
        const QFileInfo file(path);
        if (!file.isFile())
            return false;
        if (scope == SendFileScope::FollowLinks)
            return true;
        const QString real = file.canonicalFilePath();
        const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
        return !real.isEmpty() && real.startsWith(inside);
    };
    for (const QString &folder : folders) {
        const QString path = folder + QDir::separator() + name;
        if (allowed(folder, path))
            return path;
    }
    // The machine's programs used to lie on a file system that ignores letter case: a name
    // that matches no file exactly finds the file that differs from it in case only, the
    // first such name in sort order.
    for (const QString &folder : folders) {
        QStringList variants;
        for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort))
            if (entry.compare(name, Qt::CaseInsensitive) == 0 &&
                allowed(folder, folder + QDir::separator() + entry))
                variants << entry;
        if (variants.isEmpty())
            continue;
        std::sort(variants.begin(), variants.end());
        return folder + QDir::separator() + variants.first();
    }
    return QString();
}

QStringList splitSendLines(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    QStringList lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(Cp1252::decode(text.mid(begin, i - begin)));
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        begin = i + 1;
    }
    if (begin < text.size())
        lines.append(Cp1252::decode(text.mid(begin)));
    return lines;
}

void dropClosingEndLine(QStringList &lines, const QString &endCharText)
{
    if (!endCharText.isEmpty() && !lines.isEmpty() && lines.last().startsWith(endCharText))
        lines.removeLast();
}

void replaceMarkerLine(QStringList &lines, const QString &sendName, const QString &name)
{
    for (QString &line : lines) {
        if (line.contains(QLatin1String("(&%"))) {
            line = QLatin1Char('(') + sendName + QStringLiteral("/00000000\"") + fileNameWithoutExt(name) +
                   QLatin1Char(')');
            return;
        }
    }
}

int findStartLine(const QStringList &lines, const QString &startCncName)
{
    if (startCncName.isEmpty())
        return -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(startCncName))
            return i;
    return -1;
}

QString numberStartLine(const QString &line, const QString &name, const MachineProfile &profile)
{
    const QString &sendName = profile.SendName;
    const auto replaceNumber = [&profile](const QString &text, const QString &number) {
        if (!hasDelimitedText(text, profile.StartCncName, profile.EndCncName))
            return text;
        return replaceDelimitedText(text, number, profile.StartCncName, profile.EndCncName);
    };
    QString result = line;
    if (sendName.contains(QLatin1Char('?')))
        result = extensionNumberLine(name, result);
    if (sendName.contains(QLatin1Char('%')))
        result = replaceNumber(result, sendNumberText(sendName, false));
    if (sendName.contains(QLatin1Char('O')))
        result = replaceNumber(result, sendNumberText(sendName));
    return result;
}

void placeProgramName(QStringList &lines, int startLine, const QString &name, const MachineProfile &profile)
{
    if (!profile.AddName || startLine < 0 || startLine >= lines.size() - 1)
        return;
    const QString &openName = profile.StartPrgName;
    const QString &closeName = profile.EndPrgName;
    if (profile.StartChar == profile.StartCncName) {
        // The start line is the start character alone: the name goes into the next line.
        QString &next = lines[startLine + 1];
        if (hasDelimitedText(next, openName, closeName))
            next = replaceDelimitedText(next, sendNumberText(profile.SendName), openName, closeName);
        else
            lines.insert(startLine + 1, openName + name + closeName);
        return;
    }
    QString &start = lines[startLine];
    if (hasDelimitedText(start, openName, closeName)) {
        start = replaceDelimitedText(start, name, openName, closeName);
        return;
    }
    const QString nameOpening = profile.EndCncName == openName ? QString() : openName;
    start = profile.StartCncName + sendNumberText(profile.SendName) + profile.EndCncName + nameOpening +
            name + closeName;
}

int firstLineToSend(int startLine, const MachineProfile &profile)
{
    if (profile.StartChar != profile.StartCncName)
        return qMax(startLine - 1, 0);
    return startLine;
}

PreparedQueue prepareSendQueue(const MachineProfile &profile, const QString &name)
{
    PreparedQueue prepared;
    prepared.path = locateSendFile(profile, name);
    if (prepared.path.isEmpty()) {
        prepared.result = PreparedQueue::Result::FileNotFound;
        return prepared;
    }
    QFile file(prepared.path);
    if (!file.open(QIODevice::ReadOnly)) {
        prepared.result = PreparedQueue::Result::Unreadable;
        prepared.error = file.errorString();
        return prepared;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        prepared.result = PreparedQueue::Result::Unreadable;
        prepared.error = file.errorString();
        return prepared;
    }

    prepared.lines = splitSendLines(bytes);
    dropClosingEndLine(prepared.lines, profile.EndCharText);
    replaceMarkerLine(prepared.lines, profile.SendName, name);
    const int startLine = findStartLine(prepared.lines, profile.StartCncName);
    if (startLine < 0) {
        prepared.result = PreparedQueue::Result::NoStartLine;
        prepared.sendLast = int(prepared.lines.size()) - 1;
        return prepared;
    }
    prepared.lines[startLine] = numberStartLine(prepared.lines.at(startLine), name, profile);
    placeProgramName(prepared.lines, startLine, name, profile);
    prepared.sendIndex = firstLineToSend(startLine, profile);
    prepared.sendLast = int(prepared.lines.size()) - 1;
    prepared.result = PreparedQueue::Result::Ready;
    return prepared;
}
