#include "editing/Renumbering.h"

#include "editing/TextDocument.h"
#include "library/MachineProfile.h"
#include "library/TextHelpers.h"
#include "versions/ProgramSaveFile.h"

#include <QFile>

RenumberLayout RenumberLayout::fromProfile(const MachineProfile &p)
{
    return RenumberLayout{p.LineStart, p.LineStep, p.LineSize, p.LineFill, p.LineSpace};
}

namespace {

bool IsTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The new N-word with its blanks, for one number.
QByteArray NumberWord(long long number, const RenumberLayout &layout, const QByteArray &blanks)
{
    // Zero fill as formatZeroPadded does it, on the full number: the numbering may run on
    // beyond the int range of the settings.
    QByteArray digits = QByteArray::number(number);
    if (layout.LineFill) {
        digits.prepend("000000");
        if (layout.LineSize >= 0 && digits.size() >= layout.LineSize)
            digits = digits.right(layout.LineSize);
    }
    return 'N' + digits + blanks;
}

} // namespace

namespace {

// Appends the renumbered form of one line (its bytes without the line end) to `out`; a line
// with an N-word takes `number` and moves it on by the step.
void RenumberLine(const char *data, qsizetype size, long long &number, const RenumberLayout &layout,
                  const QByteArray &blanks, QByteArray &out)
{
    qsizetype first = 0, last = size;
    while (first < last && IsTrimmed(data[first]))
        ++first;
    while (last > first && IsTrimmed(data[last - 1]))
        --last;

    if (first < last && data[first] == 'N') {
        // The old N-word is "N" and the digits behind it; whatever follows is the rest of the
        // block and is kept, with or without a blank before it ("N10G1 X5").
        qsizetype rest = first + 1;
        while (rest < last && IsDigit(data[rest]))
            ++rest;
        while (rest < last && IsTrimmed(data[rest]))
            ++rest;
        out += NumberWord(number, layout, blanks);
        out.append(data + rest, last - rest);
        number += layout.LineStep;
    } else {
        out.append(data + first, last - first);
    }
}

// A run of LineSpace blanks, at most ten.
QByteArray Blanks(const RenumberLayout &layout)
{
    return QByteArray(qBound(0, layout.LineSpace, 10), ' ');
}

} // namespace

QByteArray renumberProgram(const QByteArray &program, const RenumberLayout &layout)
{
    const QByteArray blanks = Blanks(layout);
    QByteArray out;
    out.reserve(program.size() + program.size() / 8 + 16);
    long long number = layout.LineStart;
    const char *data = program.constData();
    const qsizetype size = program.size();
    qsizetype pos = 0;
    while (pos < size) {
        // One line: [pos, end), followed by Cr Lf, Lf or Cr (or the end of the text).
        qsizetype end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < size)
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
        RenumberLine(data + pos, end - pos, number, layout, blanks, out);
        out += "\r\n";
        pos = next;
    }
    return out;
}

bool renumberDocument(TextDocument &document, const RenumberLayout &layout)
{
    const QByteArray blanks = Blanks(layout);
    long long number = layout.LineStart;
    QByteArray renumbered;
    QString text;
    bool changed = false;
    document.beginEditGroup();
    for (int l = 0; l < document.lineCount(); ++l) {
        const QByteArrayView line = document.lineBytes(l);
        renumbered.resize(0);
        RenumberLine(line.data(), line.size(), number, layout, blanks, renumbered);
        if (line == QByteArrayView(renumbered))
            continue;
        TextDocument::decode(renumbered, text);
        // A number that makes the line too long for the editor leaves the line as it was.
        changed = document.replaceLine(l, text) || changed;
    }
    document.endEditGroup();
    return changed;
}

bool renumberFile(const QString &path, const RenumberLayout &layout, QString *error,
                  const VersionKeeping &keeping)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, in.errorString());
        return false;
    }
    return renumberFile(in, path, layout, error, keeping);
}

bool renumberFile(QIODevice &in, const QString &path, const RenumberLayout &layout, QString *error,
                  const VersionKeeping &keeping)
{
    // A read that fails part-way gives only the start of the program: written back, it would
    // cut the program off, so nothing is written then.
    QByteArray program;
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, in.errorString());
            return false;
        }
        if (got == 0)
            break;
        program.append(buffer, got);
    }
    in.close();

    ProgramSaveFile out(path, keeping);
    if (!out.open(QIODevice::WriteOnly)) {
        *error =
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, out.errorString());
        return false;
    }
    const QByteArray renumbered = renumberProgram(program, layout);
    // Flushed before the commit, which does not see a failure of the last buffered bytes.
    if (out.write(renumbered) != renumbered.size()) {
        *error =
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, out.errorString());
        out.cancelWriting();
        return false;
    }
    if (!out.commitReplace()) {
        *error =
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, out.replaceError());
        return false;
    }
    return true;
}
