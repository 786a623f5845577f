// Replaces every occurrence of a frequent word in a 500,000-line program (as "Alles
// ersetzen" does in the editor's text), beside GNU sed doing the same on the file.
#include "BenchSupport.h"
#include "editing/TextDocument.h"
#include "editing/TextSearch.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int LineCount = 500000;
    std::vector<QString> lines;
    lines.reserve(LineCount);
    QByteArray file;
    for (int i = 0; i < LineCount; ++i) {
        const QString line = QStringLiteral("N%1 G1 X%2.5 Y-3.25 F200").arg(i * 10).arg(i % 300);
        lines.push_back(line);
        file += line.toLatin1() + "\r\n";
    }
    QTemporaryDir dir;
    QFile out(dir.filePath("big.nc"));
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.close();

    int replaced = 0;
    double ours = 1e30;
    for (int run = 0; run < 3; ++run) {
        TextDocument document;
        document.setLines(lines);
        SearchOptions all;
        all.replaceAll = true;
        all.wholeText = true;
        ours = std::min(
            ours, Bench::BestSeconds(1, [&] { replaced = replaceInDocument(document, "G1", "G01", all); }));
    }
    const double sed =
        Bench::BestCommandSeconds(3, QStringLiteral("sed 's/G1/G01/g' '%1' > '%1.out'").arg(out.fileName()));
    Bench::Figure("replace all of a frequent word, 500,000 lines (s)", ours, "sed", sed, "s", "< 1 s",
                  ours < 1.0 && replaced == LineCount);
    return 0;
}
