#include "editing/ProgramFile.h"

#include "editing/TextDocument.h"
#include "library/Cp1252.h"
#include "library/TextHelpers.h"
#include "versions/ProgramSaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <array>

namespace ProgramFile {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProgramFile", text);
}

QString DecodeLine(const char *data, qsizetype size)
{
    QString text;
    Cp1252::decodeInto(QByteArrayView(data, size), text);
    return text;
}

void EncodeLine(const QString &text, QByteArray &out)
{
    const auto &table = Cp1252::lookupTables().fromUnicode;
    const qsizetype start = out.size();
    out.resize(start + text.size() + 2);
    char *dest = out.data() + start;
    for (const QChar c : text) {
        const qint16 code = table[c.unicode()];
        *dest++ = code < 0 ? '?' : static_cast<char>(code);
    }
    *dest++ = '\r';
    *dest = '\n';
}

const QByteArray Utf8ByteOrderMark("\xEF\xBB\xBF");

QString NativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

namespace {

// Where the lines lie in `bytes`, checked against the editor's limits.
bool ScanLines(const QByteArray &bytes, const QString &path, std::vector<TextDocument::LineSpan> &lines,
               QString *error)
{
    lines.clear();
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    lines.reserve(static_cast<size_t>(std::min<qint64>(bytes.count('\n') + 1, TextDocument::MaxLines)));
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end - start > TextDocument::MaxLineLength) {
            *error = tr("Zeile %L1 der Datei \"%2\" ist zu lang für den Editor: %L3 Zeichen, erlaubt sind "
                        "höchstens %L4.")
                         .arg(lines.size() + 1)
                         .arg(NativePath(path))
                         .arg(end - start)
                         .arg(TextDocument::MaxLineLength);
            return false;
        }
        if (static_cast<qint64>(lines.size()) >= TextDocument::MaxLines) {
            *error = tr("Die Datei \"%1\" hat zu viele Zeilen für den Editor: erlaubt sind höchstens %L2.")
                         .arg(NativePath(path))
                         .arg(TextDocument::MaxLines);
            return false;
        }
        lines.push_back({static_cast<quint32>(start), static_cast<quint32>(end - start)});
        if (end == size)
            return true;
        start = end + 1;
        if (data[end] == '\r' && start < size && data[start] == '\n')
            ++start;
    }
}

bool ReadBytes(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            tr("Die Datei \"%1\" kann nicht gelesen werden (%2).").arg(NativePath(path), file.errorString());
        return false;
    }
    if (file.size() > MaxFileBytes) {
        *error = tr("Die Datei \"%1\" ist zu groß für den Editor: %L2 MB, erlaubt sind höchstens %L3 MB.")
                     .arg(NativePath(path))
                     .arg(file.size() / (1024.0 * 1024.0), 0, 'f', 1)
                     .arg(MaxFileBytes / (1024 * 1024));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error =
            tr("Die Datei \"%1\" kann nicht gelesen werden (%2).").arg(NativePath(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool splitLines(const QByteArray &bytes, const QString &path, std::vector<QString> &lines, QString *error)
{
    std::vector<TextDocument::LineSpan> spans;
    lines.clear();
    if (!ScanLines(bytes, path, spans, error))
        return false;
    lines.reserve(spans.size());
    for (const TextDocument::LineSpan &span : spans)
        lines.push_back(DecodeLine(bytes.constData() + span.start, span.length));
    return true;
}

bool read(const QString &path, std::vector<QString> &lines, QString *error)
{
    QByteArray bytes;
    return ReadBytes(path, bytes, error) && splitLines(bytes, path, lines, error);
}

bool read(const QString &path, TextDocument &document, QString *error)
{
    QByteArray bytes;
    std::vector<TextDocument::LineSpan> spans;
    if (!ReadBytes(path, bytes, error))
        return false;
    if (!isUtf8Text(bytes)) {
        if (!ScanLines(bytes, path, spans, error))
            return false;
        document.setContent(std::move(bytes), std::move(spans));
        return true;
    }
    // UTF-8: the lines are held in code page 1252 (a character it lacks as "?"), each followed
    // by a line break so that every line has a place of its own; the file's bytes are kept
    // for the lines that are not edited.
    QByteArray file = bytes.startsWith(Utf8ByteOrderMark) ? bytes.sliced(Utf8ByteOrderMark.size()) : bytes;
    bytes = QByteArray();
    if (!ScanLines(file, path, spans, error))
        return false;
    QByteArray held;
    held.reserve(file.size() + qsizetype(spans.size()));
    std::vector<TextDocument::LineSpan> heldSpans;
    heldSpans.reserve(spans.size());
    const auto &table = Cp1252::lookupTables().fromUnicode;
    for (const TextDocument::LineSpan &span : spans) {
        const QString text = QString::fromUtf8(file.constData() + span.start, span.length);
        const quint32 start = quint32(held.size());
        for (const QChar c : text) {
            const qint16 code = table[c.unicode()];
            held += code < 0 ? '?' : char(code);
        }
        heldSpans.push_back({start, quint32(held.size()) - start});
        held += '\n';
    }
    document.setContent(std::move(held), std::move(heldSpans));
    document.setUtf8Source(std::move(file), std::move(spans));
    return true;
}

QString backupFileName(const QString &path, const QString &backupExt)
{
    const qsizetype separator =
        std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                  path.lastIndexOf(QLatin1Char(':'))});
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > separator ? path.left(dot) : path;
    return stem + QLatin1Char('.') + backupExt;
}

namespace {

// Appends line i with its Cr Lf to the block.
using LineWriter = std::function<void(int index, QByteArray &block)>;

bool WriteEncoded(const QString &path, int count, const LineWriter &appendLine, bool makeBackup,
                  const QString &backupExt, QString *error, const VersionKeeping &keeping)
{
    const auto fail = [&](const QString &reason) {
        *error = tr("Die Datei \"%1\" kann nicht geschrieben werden (%2).").arg(NativePath(path), reason);
        return false;
    };
    ProgramSaveFile file(path, keeping);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    // Encode in blocks of about a megabyte, so that a large program is not held twice.
    QByteArray block;
    block.reserve(1 << 20);
    for (int i = 0; i < count; ++i) {
        appendLine(i, block);
        if (block.size() >= (1 << 20) || i == count - 1) {
            if (file.write(block) != block.size())
                return fail(file.errorString());
            block.resize(0);
        }
    }

    // commit() does not see a failure of the last buffered bytes (a full disk).
    if (!file.flush())
        return fail(file.errorString());
    // The content replaced is kept as a version before anything replaces it.
    if (!file.keepVersion()) {
        file.cancelWriting();
        return fail(file.replaceError());
    }

    // The old file becomes the backup only now that the new text is complete; should the
    // final replace fail, it is put back.
    const QString backup = backupFileName(path, backupExt);
    const bool backingUp = makeBackup && QFile::exists(path) && backup != path;
    if (backingUp) {
        QFile::remove(backup);
        if (!QFile::rename(path, backup))
            return fail(tr("Sicherungsdatei \"%1\" kann nicht angelegt werden").arg(NativePath(backup)));
    }
    if (!file.commitReplace()) {
        const QString reason = file.replaceError();
        if (backingUp)
            QFile::rename(backup, path);
        return fail(reason);
    }
    return true;
}

} // namespace

bool writeLines(const QString &path, int count, const LineSource &line, bool makeBackup,
                const QString &backupExt, QString *error, const VersionKeeping &keeping)
{
    return WriteEncoded(
        path, count, [&line](int i, QByteArray &block) { EncodeLine(line(i), block); }, makeBackup, backupExt,
        error, keeping);
}

namespace {

// The number of lines a document writes (an empty last line is left out) and how each is
// written: in UTF-8 for a document read from a UTF-8 file (a line not edited keeps its
// bytes, an edited one is encoded), otherwise the code page 1252 bytes the document holds.
int WrittenLineCount(const TextDocument &document)
{
    const int count = document.lineCount();
    return document.lineLength(count - 1) == 0 ? count - 1 : count;
}

LineWriter DocumentLineWriter(const TextDocument &document)
{
    if (document.fileEncoding() == TextDocument::FileEncoding::Utf8) {
        return [&document](int i, QByteArray &block) {
            if (const std::optional<QByteArrayView> source = document.utf8SourceLine(i))
                block += *source;
            else
                block += document.line(i).toUtf8();
            block += "\r\n";
        };
    }
    return [&document](int i, QByteArray &block) {
        block += document.lineBytes(i);
        block += "\r\n";
    };
}

} // namespace

bool write(const QString &path, const TextDocument &document, bool makeBackup, const QString &backupExt,
           QString *error, const VersionKeeping &keeping)
{
    return WriteEncoded(path, WrittenLineCount(document), DocumentLineWriter(document), makeBackup, backupExt,
                        error, keeping);
}

QByteArray contents(const TextDocument &document)
{
    const int count = WrittenLineCount(document);
    const LineWriter appendLine = DocumentLineWriter(document);
    QByteArray bytes;
    bytes.reserve(qsizetype(document.textSize()));
    for (int i = 0; i < count; ++i)
        appendLine(i, bytes);
    return bytes;
}

bool write(const QString &path, const QStringList &lines, QString *error, const VersionKeeping &keeping)
{
    return writeLines(
        path, static_cast<int>(lines.size()), [&lines](int i) -> const QString & { return lines.at(i); },
        false, QString(), error, keeping);
}

QStringList newProgramTemplate()
{
    return {QStringLiteral("%"), QStringLiteral("N0010 "), QStringLiteral("N0020 M30")};
}

} // namespace ProgramFile
