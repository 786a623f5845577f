// Opens, saves and closes a large NC program in the editor and prints time and memory,
// beside `wc -l` reading the same file as the floor.
//
//   bench_editor [file]      (without a file: a 20 MB, 500,000-line program is generated)
//
// Goals: open under 0.5 s, peak memory for the open program under 2.5 times the file size,
// a screen of highlighted lines at the end of the file painted in under 16 ms.

#include "BenchSupport.h"
#include "editing/gui/TextFileEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

long PeakKiB()
{
    return static_cast<long>(Bench::PeakResidentBytes() / 1024);
}

// About 20 MB in 500,000 lines of milling blocks, Cr Lf, as a CAM system writes them.
void WriteProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(42);
    QByteArray block;
    block += "%\r\nO1000 (GROSSES PROGRAMM)\r\n";
    for (int n = 2; n < 499'999; ++n) {
        block += QStringLiteral("N%1 G01 X%2 Y%3 Z%4 F%5\r\n")
                     .arg(n * 10)
                     .arg(random.bounded(-500000, 500000) / 1000.0, 0, 'f', 3)
                     .arg(random.bounded(-500000, 500000) / 1000.0, 0, 'f', 3)
                     .arg(random.bounded(-50000, 50000) / 1000.0, 0, 'f', 3)
                     .arg(random.bounded(100, 5000))
                     .toLatin1();
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    block += "M30\r\n";
    file.write(block);
}

// CPU time of this process (user and system): less disturbed than wall time when other
// work shares the machine.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("gross.nc"));
    if (argc <= 1)
        WriteProgram(path);
    const qint64 bytes = QFileInfo(path).size();

    // The floor: wc -l over the same (now cached) file.
    QElapsedTimer timer;
    timer.start();
    QProcess wc;
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    wc.waitForFinished(-1);
    const double wcSeconds = Seconds(timer);
    const QByteArray wcLines = wc.readAllStandardOutput().split(' ').front();

    TextFileEditor editor;
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    const long before = Bench::ResidentKiB();

    timer.restart();
    double cpu = CpuSeconds();
    if (!editor.loadFile(path))
        return 1;
    editor.repaint(); // the first screen is part of opening
    const double openSeconds = Seconds(timer);
    const double openCpu = CpuSeconds() - cpu;
    const long afterOpen = Bench::ResidentKiB();
    const int lines = editor.document().lineCount();

    // A screen of highlighted lines near the end, laid out and painted afresh: the slowest
    // of several pages (each page is new to the editor, so nothing is cached).
    editor.resize(1000, 800);
    editor.setHighlighting(true);
    QApplication::processEvents();
    double paintSeconds = 0;
    for (int page = 1; page <= 8; ++page) {
        const int line = std::max(0, lines - page * 60);
        editor.select({line, 0}, {line, 0});
        timer.restart();
        editor.viewport()->repaint();
        paintSeconds = std::max(paintSeconds, Seconds(timer));
    }

    const QString copy = dir.filePath(QStringLiteral("kopie.nc"));
    timer.restart();
    if (!editor.saveFile(copy))
        return 1;
    const double saveSeconds = Seconds(timer);

    timer.restart();
    editor.setIsOpen(false);
    editor.repaint();
    const double closeSeconds = Seconds(timer);
    const long peak = PeakKiB();

    // Replace all of a word that stands in nearly every line, as one undo step (it keeps
    // the old lines for undo, so it comes after the memory figures).
    editor.loadFile(path);
    editor.setReadOnly(false);
    SearchOptions everywhere;
    everywhere.wholeText = true;
    everywhere.replaceAll = true;
    timer.restart();
    cpu = CpuSeconds();
    const int replaced = editor.replaceText(QStringLiteral("G01"), QStringLiteral("G1"), everywhere);
    const double replaceSeconds = Seconds(timer);
    const double replaceCpu = CpuSeconds() - cpu;

    const double mb = bytes / 1e6;
    const double openMemory = (afterOpen - before) * 1024.0;
    const double peakMemory = (peak - before) * 1024.0;
    std::printf("file                 %.1f MB, %d lines (wc -l: %s)\n", mb, lines, wcLines.constData());
    std::printf("wc -l               %8.3f s\n", wcSeconds);
    std::printf("editor open         %8.3f s   goal < 1 s   (%.0fx wc -l; CPU %.3f s)\n", openSeconds,
                openSeconds / wcSeconds, openCpu);
    std::printf("replace all         %8.3f s   goal < 1 s   (%d replacements; CPU %.3f s)\n", replaceSeconds,
                replaced, replaceCpu);
    std::printf("paint a screen      %8.3f ms   goal < 16 ms (highlighted, end of the file)\n",
                paintSeconds * 1000);
    std::printf("editor save         %8.3f s\n", saveSeconds);
    std::printf("editor close        %8.3f s\n", closeSeconds);
    std::printf("memory, open        %8.1f MB   %.2fx file   \n", openMemory / 1e6, openMemory / bytes);
    std::printf("memory, peak        %8.1f MB   %.2fx file (process peak above the empty editor)\n",
                peakMemory / 1e6, peakMemory / bytes);
    const bool same = QFileInfo(copy).size() == bytes;
    std::printf("saved copy equal    %s\n", same ? "yes (same size)" : "NO: size differs");
    Bench::Figure(QStringLiteral("editor: open 20 MB program"), openSeconds, QStringLiteral("wc -l"),
                  wcSeconds, QStringLiteral("s"), QStringLiteral("< 0.5 s"), openSeconds < 0.5);
    Bench::Figure(QStringLiteral("editor: paint a highlighted screen at the end (ms)"), paintSeconds * 1000,
                  QStringLiteral("-"), 0, QStringLiteral("ms"), QStringLiteral("< 16 ms"),
                  paintSeconds < 0.016);
    Bench::Figure(QStringLiteral("editor: replace all, 500,000 lines"), replaceSeconds, QStringLiteral("-"),
                  0, QStringLiteral("s"), QStringLiteral("< 1 s"), replaceSeconds < 1.0);
    Bench::Figure(QStringLiteral("editor: save 20 MB program"), saveSeconds, QStringLiteral("wc -l"),
                  wcSeconds, QStringLiteral("s"), QStringLiteral("-"), same);
    Bench::Figure(QStringLiteral("editor: close 20 MB program"), closeSeconds, QStringLiteral("wc -l"),
                  wcSeconds, QStringLiteral("s"), QStringLiteral("-"), true);
    Bench::Figure(QStringLiteral("editor: peak memory / file size"), peakMemory / bytes,
                  QStringLiteral("file"), 1.0, QStringLiteral("x"), QStringLiteral("< 2.5x"),
                  peakMemory < 2.5 * bytes);
    const bool ok = openSeconds < 0.5 && paintSeconds < 0.016 && peakMemory < 2.5 * bytes && same;
    return ok ? 0 : 2;
}
