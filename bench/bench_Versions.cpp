// Compares two 20 MB programs that differ in 1 % of their blocks, beside GNU diff on the same
// files (time and peak memory), and measures what keeping a version adds to storing a
// received 20 MB program over an older one.
#include "BenchSupport.h"
#include "SilentReceptionHost.h"
#include "library/MachineProfile.h"
#include "transfer/ReceivedProgramFile.h"
#include "transfer/Reception.h"
#include "transfer/ReceptionHost.h"
#include "versions/ComparisonRows.h"
#include "versions/ProgramComparison.h"
#include "versions/ProgramVersions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 ProgramBytes = 20 * 1000 * 1000;

// A program of about 20 MB (`blocks` blocks); with `changed`, every hundredth block differs.
QByteArray Program(bool changed, int blocks)
{
    QByteArray program;
    program.reserve(ProgramBytes + blocks / 10 + 100);
    program += "%\r\nO1234 (WELLE)\r\n";
    for (int i = 0; i < blocks; ++i) {
        program += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number((i * 7) % 1000) + " Y" +
                   QByteArray::number((i * 13) % 500);
        if (changed && i % 100 == 57)
            program += " F350";
        program += "\r\n";
    }
    return program + "M30\r\n";
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The comparison alone, in a process of its own so that its peak memory is its own: prints
// "<best seconds of 3> <peak resident bytes> <summary>".
int CompareOnly(const QString &left, const QString &right)
{
    ProgramComparison comparison;
    QString error;
    const double seconds = Bench::BestSeconds(3, [&] {
        if (!ProgramComparison::compareFiles(left, right, {}, &comparison, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    });
    std::printf("%.6f %.0f %s\n", seconds, Bench::PeakResidentBytes(), qPrintable(comparison.summary()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--compare")
        return CompareOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QTemporaryDir dir;
    const QString left = dir.filePath("links.nc");
    const QString right = dir.filePath("rechts.nc");
    const int blocks = 900000; // 20 MB
    const QByteArray older = Program(false, blocks);
    const QByteArray newer = Program(true, blocks);
    Write(left, older);
    Write(right, newer);
    const double filesBytes = double(older.size() + newer.size());

    // GNU diff first: the largest child so far is then diff itself.
    const double diffSeconds =
        Bench::BestCommandSeconds(3, QStringLiteral("exec diff '%1' '%2' > /dev/null").arg(left, right));
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double diffPeak = children.ru_maxrss * 1024.0;

    QProcess ours;
    ours.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--compare"), left, right});
    ours.waitForFinished(-1);
    const QList<QByteArray> fields = ours.readAllStandardOutput().trimmed().split(' ');
    const double ourSeconds = fields.value(0).toDouble();
    const double ourPeak = fields.value(1).toDouble();
    std::fprintf(stderr, "summary: %s\n", fields.mid(2).join(' ').constData());

    Bench::Figure(QStringLiteral("compare two 20 MB programs, 1 % of blocks changed (s)"), ourSeconds,
                  QStringLiteral("GNU diff"), diffSeconds, QStringLiteral("s"), QStringLiteral("<= 2x diff"),
                  ourSeconds <= 2 * diffSeconds);
    Bench::Figure(QStringLiteral("compare two 20 MB programs: peak memory (MB)"), ourPeak / 1e6,
                  QStringLiteral("GNU diff"), diffPeak / 1e6, QStringLiteral("MB"),
                  QStringLiteral("< 4x the two files"), ourPeak < 4 * filesBytes);
    Bench::Figure(QStringLiteral("compare two 20 MB programs: peak memory / both files"),
                  ourPeak / filesBytes, QStringLiteral("GNU diff"), diffPeak / filesBytes,
                  QStringLiteral("x"), QStringLiteral("< 4x"), ourPeak < 4 * filesBytes);

    // The rows side by side that the comparison window shows: built once per comparison, and
    // looked up for every row painted (a screen of 60 rows, at a thousand places).
    {
        const ProgramComparison comparison = ProgramComparison::compare(older, newer);
        ComparisonRows rows;
        const double buildSeconds = Bench::BestSeconds(3, [&] { rows = ComparisonRows(comparison); });
        long checksum = 0;
        const double lookSeconds = Bench::BestSeconds(3, [&] {
            for (int screen = 0; screen < 1000; ++screen) {
                const int top = int(qint64(rows.rowCount()) * screen / 1000);
                for (int row = top; row < top + 60; ++row)
                    checksum += rows.row(row).left;
            }
        });
        std::fprintf(stderr, "rows: %d (checksum %ld)\n", rows.rowCount(), checksum);
        Bench::Figure(QStringLiteral("comparison window: rows side by side for 20 MB (ms)"),
                      buildSeconds * 1e3, QStringLiteral("compare"), ourSeconds * 1e3, QStringLiteral("ms"),
                      QStringLiteral("< 10 ms"), buildSeconds < 0.010);
        Bench::Figure(QStringLiteral("comparison window: rows of one screen looked up (us)"),
                      lookSeconds * 1e3, QStringLiteral("a frame at 60 Hz"), 16667, QStringLiteral("us"),
                      QStringLiteral("< 100 us"), lookSeconds * 1e3 < 100);
    }

    // The end of a reception whose program replaces a 20 MB one: what it holds the session's
    // thread (store, version, logbook), and when the line that says what changed follows.
    {
        MachineProfile profile;
        setProfileDefaults(profile, QStringLiteral("FRAES1"));
        profile.SourcePath = dir.filePath(QStringLiteral("Empfang"));
        profile.LogPath = dir.filePath(QStringLiteral("Logbuch"));
        computeDerivedValues(profile);
        QDir().mkpath(profile.SourcePath);
        QDir().mkpath(profile.LogPath);
        SilentReceptionHost host;
        Reception reception(profile, host);
        HandToReception(reception, QString::fromLatin1(older));
        reception.receiveCountdownExpired();
        HandToReception(reception, QString::fromLatin1(newer));
        QElapsedTimer timer;
        timer.start();
        reception.receiveCountdownExpired();
        const double held = timer.nsecsElapsed() / 1e9;
        const auto summaryWritten = [&] {
            QFile logbook(profile.LogbookFile);
            return logbook.open(QIODevice::ReadOnly) && logbook.readAll().contains(" [R] ersetzt");
        };
        while (!summaryWritten() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double summaryAfter = timer.nsecsElapsed() / 1e9;
        Bench::Figure(QStringLiteral("reception replacing a 20 MB program: session thread held (s)"), held,
                      QStringLiteral("the comparison"), ourSeconds, QStringLiteral("s"),
                      QStringLiteral("< the comparison"), held < ourSeconds);
        Bench::Figure(QStringLiteral("reception replacing a 20 MB program: change line written after (s)"),
                      summaryAfter, QStringLiteral("the comparison"), ourSeconds, QStringLiteral("s"),
                      QStringLiteral("< 2 s"), summaryAfter < 2.0);
    }

    // Storing a received 20 MB program over an older one, without and with keeping a version.
    const QString folder = dir.filePath("Quelle");
    QDir().mkpath(folder);
    VersionKeeping keeping;
    keeping.Enabled = true;
    keeping.Origin = ProgramVersions::Received;
    int round = 0;
    const auto store = [&](bool keep) {
        // Each store brings a program of its own (its second line numbers it), so that there
        // is always something to keep.
        QByteArray content = (round % 2 == 0) ? newer : older;
        content.replace(3, 13,
                        QByteArray("O1234 (W") + QByteArray::number(round).rightJustified(4, '0') + ")");
        ++round;
        double seconds = 0;
        seconds = Bench::BestSeconds(1, [&] {
            const auto result = storeReceivedProgram(folder, QStringLiteral("WELLE"), content, {},
                                                     keep ? keeping : VersionKeeping());
            if (!result.Stored)
                std::fprintf(stderr, "not stored: %s\n", qPrintable(result.ErrorText));
        });
        return seconds;
    };
    Write(QDir(folder).filePath(QStringLiteral("WELLE")), older);
    double plain = 1e30, kept = 1e30;
    for (int i = 0; i < 5; ++i) {
        plain = std::min(plain, store(false));
        kept = std::min(kept, store(true));
    }
    Bench::Figure(QStringLiteral("store a received 20 MB program, keeping a version (s)"), kept,
                  QStringLiteral("store without"), plain, QStringLiteral("s"), QStringLiteral("< +10 %"),
                  kept < plain * 1.10);
    const int versions = int(ProgramVersions::list(QDir(folder).filePath(QStringLiteral("WELLE"))).size());
    Bench::Figure(QStringLiteral("versions kept by the stores above"), versions, QStringLiteral("stores"), 5,
                  QStringLiteral(""), QStringLiteral("= 5"), versions == 5);
    return 0;
}
