// Harnesses for the text routines that read received lines and program lines.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "transfer/ReceivedName.h"
#include "transfer/ReceptionText.h"
#include "transfer/SendTextRoutines.h"

#include <QFile>

namespace {

// True for an empty text, or when both the first and the last code unit lie above 0x20, so neither
// end is a blank or a control character; " N1" fails, "N1" passes.
bool IsTrimmedAtEnds(const QString &text)
{
    return text.isEmpty() || (text.front().unicode() > 0x20 && text.back().unicode() > 0x20);
}

} // namespace

int FuzzExtractDelimited(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString startChars = in.ShortText(4);
    const QString endText = in.ShortText(4);
    const QString text = Cp1252::decode(in.Rest());

    // The leading control character keeps the sentinel from matching any real result, since a
    // found name must pass the trim check and so cannot start with 0x01; an unchanged name
    // therefore means nothing was found.
    const QString before = QStringLiteral("\x01unchanged");
    QString name = before;
    extractDelimited(name, text, startChars, endText);
    if (name != before) {
        FuzzCheck(!startChars.isEmpty(), "a name found without start characters");
        FuzzCheck(text.contains(name), "the name is not part of the line", name);
        FuzzCheck(IsTrimmedAtEnds(name), "the name keeps blanks or controls at an end", name);
        FuzzCheck(endText.isEmpty() || !name.contains(endText), "the name holds its end text", name);
    }
    FuzzCheck(IsTrimmedAtEnds(trimBlanksAndControls(text)), "trim leaves blanks or controls");
    // The results of these two calls are dropped; they only run over any text.
    classifyReceivedLine(text);
    isPlainFileName(text);
    return 0;
}

int FuzzReceivedName(const uint8_t *data, size_t size)
{
    // An empty, a lower-case and an unlisted scheme stand beside the listed ones.
    static const char *const schemes[] = {"PRG", "CNC", "PRG CNC", "CNC PRG", "", "prg", "XYZ"};
    FuzzInput in(data, size);
    const QString scheme = in.Choice(schemes);
    const bool timeFlag = in.Bool();
    const bool wide = in.Bool(); // any UTF-16 text, beyond what code page 1252 can give
    // One byte, 0 to 255, splits the text into the NC name and the program name: a split of 3 on
    // "ABCDEF" gives "ABC" and "DEF", and a split past the end gives the whole text and an empty
    // program name.
    const int split = in.Byte();
    const QString all = wide ? in.RestAsUtf16() : Cp1252::decode(in.Rest());
    const QString ncName = all.left(split);
    const QString programName = all.mid(split);
    // A fixed time makes the same input build the same name on every run.
    const QDateTime now(QDate(2024, 12, 14), QTime(10, 58, 3));

    const QString name = buildReceivedName(ncName, programName, scheme, timeFlag, now);
    FuzzCheck(!name.isEmpty(), "empty file name");
    FuzzCheck(name != QLatin1String(".") && name != QLatin1String(".."), "a folder name", name);
    FuzzCheck(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':'),
              "a separator in the file name", name);
    FuzzCheck(isPlainFileName(name), "not a plain file name", name);
    for (const QChar c : name)
        FuzzCheck(c.unicode() >= 0x20, "a control character in the file name", name);
    // encodeName gives the bytes the file system receives, and 255 bytes is the usual limit for
    // one name.
    FuzzCheck(QFile::encodeName(name).size() <= 255, "file name too long for the file system", name);
    return 0;
}

int FuzzSendText(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString start = in.ShortText(3);
    const QString end = in.ShortText(3);
    const QString newText = in.ShortText(8);
    const QString fileName = in.ShortText(16);
    const QString line = Cp1252::decode(in.Rest());

    const bool has = hasDelimitedText(line, start, end);
    const QString replaced = replaceDelimitedText(line, newText, start, end);
    // Without delimited text the line must come back unchanged; with it, the new text must appear.
    if (!has)
        FuzzCheck(replaced == line, "a line without delimited text was changed", replaced);
    else
        FuzzCheck(replaced.contains(newText), "the new text is missing", replaced);
    if (start.isEmpty())
        FuzzCheck(!has, "an empty start delimiter matched");

    const QString numbered = extensionNumberLine(fileName, line);
    // A file name without a point must leave the line as it was.
    if (!fileName.contains(u'.'))
        FuzzCheck(numbered == line, "a file name without point changed the line", numbered);
    // These results are dropped; the calls only run over any line.
    sendNumberText(line);
    sendNumberText(line, false);
    endsProgramWhenSent(line);
    isFollowOnStart(true, line);
    return 0;
}
