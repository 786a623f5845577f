// Harness for block renumbering: any program bytes with any layout.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "editing/Renumbering.h"

#include <QList>

namespace {

// Lines as the renumbering splits them: at Cr Lf, Lf or Cr; a text without line end at the
// end is a line of its own.
qsizetype CountLines(const QByteArray &program)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < program.size(); ++i) {
        if (program.at(i) == '\r' || program.at(i) == '\n') {
            ++lines;
            if (program.at(i) == '\r' && i + 1 < program.size() && program.at(i + 1) == '\n')
                ++i;
        } else if (i + 1 == program.size()) {
            ++lines;
        }
    }
    return lines;
}

// The lines of a text, split at Cr Lf, Lf or Cr, as the renumbering splits them.
QList<QByteArray> SplitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\r' && text.at(i) != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

QByteArray WithoutBlanks(const QByteArray &text)
{
    QByteArray kept;
    for (const char c : text)
        if (!IsBlank(c))
            kept += c;
    return kept;
}

// The line as written before, without its N-word ("N" and the digits behind it, at the
// start of the trimmed line) and without any blank or control character. Whether the line
// counts as an N-line goes to `numbered`.
QByteArray BlockWithoutNumber(const QByteArray &line, bool &numbered)
{
    qsizetype first = 0;
    while (first < line.size() && IsBlank(line.at(first)))
        ++first;
    numbered = first < line.size() && line.at(first) == 'N';
    if (numbered) {
        ++first;
        while (first < line.size() && line.at(first) >= '0' && line.at(first) <= '9')
            ++first;
    }
    return WithoutBlanks(line.mid(first));
}

// The N-word the renumbering must write for `number`: "N" and the number, zero-filled to
// LineSize digits and cut to its last LineSize digits when zero fill is on.
QByteArray ExpectedWord(long long number, const RenumberLayout &layout)
{
    QByteArray digits = QByteArray::number(number);
    if (layout.LineFill) {
        digits = "000000" + digits;
        if (layout.LineSize >= 0 && digits.size() >= layout.LineSize)
            digits = digits.right(layout.LineSize);
    }
    return 'N' + digits;
}

} // namespace

int FuzzRenumbering(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    RenumberLayout layout;
    const bool extreme = in.Bool(); // any int, as a settings file may hold
    layout.LineStart = extreme ? in.Int32() : in.InRange(0, 100);
    layout.LineStep = extreme ? in.Int32() : in.InRange(0, 100);
    layout.LineSize = extreme ? in.Int32() : in.InRange(0, 12);
    layout.LineSpace = extreme ? in.Int32() : in.InRange(0, 12);
    layout.LineFill = in.Bool();
    const QByteArray program = in.Rest();

    const QByteArray once = renumberProgram(program, layout);
    FuzzCheck(once.isEmpty() || once.endsWith("\r\n"), "the last line has no Cr Lf");
    FuzzCheck(once.count("\r\n") == CountLines(program), "lines were lost or added");
    FuzzCheck(once.count('\r') == once.count('\n') && once.count('\r') == once.count("\r\n"),
              "a line end other than Cr Lf in the result");
    // No word is ever lost or changed: every line, without its N-word and without blanks,
    // reads the same before and after, and each N-line starts with its new number.
    const QList<QByteArray> before = SplitLines(program);
    const QList<QByteArray> after = SplitLines(once);
    FuzzCheck(before.size() == after.size(), "the lines before and after do not pair up");
    long long number = layout.LineStart;
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i) {
        bool numbered = false;
        const QByteArray block = BlockWithoutNumber(before.at(i), numbered);
        QByteArray written = after.at(i);
        if (numbered) {
            const QByteArray word = ExpectedWord(number, layout);
            FuzzCheck(written.startsWith(word), "an N-line does not start with its new number",
                      QString::fromLatin1(before.at(i).left(200) + " -> " + written.left(200)));
            written = written.mid(word.size());
            number += layout.LineStep;
        }
        FuzzCheck(WithoutBlanks(written) == block, "a word of the block was lost or changed",
                  QString::fromLatin1(before.at(i).left(200) + " -> " + after.at(i).left(200)));
    }

    // With blanks after a number without sign the N-word is found again where it was
    // written, so a second run changes nothing.
    if (layout.LineSpace >= 1 && layout.LineStart >= 0 && layout.LineStep >= 0)
        FuzzCheck(renumberProgram(once, layout) == once, "renumbering twice differs from once",
                  QString::fromLatin1(once.left(200)));
    return 0;
}
