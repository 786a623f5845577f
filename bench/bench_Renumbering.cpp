// Renumbers a 1,000,000-line program file, beside GNU awk doing the same renumbering of the
// same file.
#include "BenchSupport.h"
#include "editing/ProgramFile.h"
#include "editing/Renumbering.h"
#include "editing/TextDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The same rules as renumberProgram with the default layout, for awk.
const char *AwkProgram = R"AWK(
BEGIN { RS = "\r?\n"; n = 10 }
{
  t = $0
  gsub(/^[\001- ]+|[\001- ]+$/, "", t)
  if (substr(t, 1, 1) == "N") {
    if (index(t, " ") > 0) rest = substr(t, index(t, " ") + 1)
    else { rest = substr(t, 2); sub(/^[0-9]+/, "", rest) }
    sub(/^[\001- ]+/, "", rest)
    t = sprintf("N%04d ", n % 10000) rest
    n += 10
  }
  printf "%s\r\n", t
}
)AWK";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString program = dir.filePath("big.nc");
    {
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (int i = 0; i < 1000000; ++i) {
            chunk += (i % 50 == 0 ? QByteArray("(KOMMENTAR ZEILE)")
                                  : "N" + QByteArray::number(i) + " G1 X12.5 Y-3.25 F200");
            chunk += "\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    const QString work = dir.filePath("work.nc");
    const auto reset = [&] {
        QFile::remove(work);
        QFile::copy(program, work);
    };
    QString error;
    double ours = 1e30;
    for (int run = 0; run < 3; ++run) {
        reset();
        ours = std::min(ours, Bench::BestSeconds(1, [&] { renumberFile(work, RenumberLayout(), &error); }));
    }
    QFile ourResult(work);
    ourResult.open(QIODevice::ReadOnly);
    const QByteArray expected = ourResult.readAll();
    QFile awkFile(dir.filePath("renumber.awk"));
    awkFile.open(QIODevice::WriteOnly);
    awkFile.write(AwkProgram);
    awkFile.close();
    const double copyOnly = Bench::BestCommandSeconds(3, QStringLiteral("cp '%1' '%2'").arg(program, work));
    const double awk = Bench::BestCommandSeconds(
        3, QStringLiteral("cp '%1' '%2' && gawk -f '%3' '%2' > '%2.out' && mv '%2.out' '%2'")
               .arg(program, work, awkFile.fileName()));
    QFile awkResult(work);
    awkResult.open(QIODevice::ReadOnly);
    if (awkResult.readAll() != expected)
        std::fprintf(stderr, "warning: the awk reference renumbered differently\n");
    Bench::Figure("renumber 1,000,000 lines (s)", ours, "gawk", awk - copyOnly, "s", "<= gawk", ours <= awk);

    // The same program renumbered in the editor's text, as one undo step (F2 and the menu).
    double inEditor = 1e30;
    for (int run = 0; run < 3; ++run) {
        TextDocument document;
        QString readError;
        ProgramFile::read(program, document, &readError);
        inEditor =
            std::min(inEditor, Bench::BestSeconds(1, [&] { renumberDocument(document, RenumberLayout()); }));
    }
    Bench::Figure("renumber 1,000,000 lines in the editor (s)", inEditor, "gawk", awk - copyOnly, "s",
                  "<= gawk", inEditor <= awk);
    return 0;
}
