// Harness for block renumbering: any program bytes with any layout.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "editing/Renumbering.h"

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

    const QByteArray once = RenumberProgram(program, layout);
    FuzzCheck(once.isEmpty() || once.endsWith("\r\n"), "the last line has no Cr Lf");
    FuzzCheck(once.count("\r\n") == CountLines(program), "lines were lost or added");
    FuzzCheck(once.count('\r') == once.count('\n') && once.count('\r') == once.count("\r\n"),
              "a line end other than Cr Lf in the result");
    // With blanks after a number without sign the N-word is found again where it was
    // written, so a second run changes nothing.
    if (layout.LineSpace >= 1 && layout.LineStart >= 0 && layout.LineStep >= 0)
        FuzzCheck(RenumberProgram(once, layout) == once, "renumbering twice differs from once",
                  QString::fromLatin1(once.left(200)));
    return 0;
}
