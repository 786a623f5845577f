#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

// Small helpers shared by the benchmark programs.
namespace Bench {

// The resident memory of this process now (VmRSS), in KiB; 0 where the system does not say.
inline long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// Runs the event loop until `done` says so (asked every `pollMs`) or `timeoutMs` have passed.
inline void RunUntil(const std::function<bool()> &done, int timeoutMs, int pollMs = 5)
{
    QEventLoop loop;
    QTimer poll;
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(pollMs);
    loop.exec();
}

// Prints one figure in the form bench/run collects.
inline void Figure(const QString &name, double value, const QString &referenceName, double reference,
                   const QString &unit, const QString &goal, bool pass)
{
    std::printf("FIGURE %s|%.3f|%s|%.3f|%s|%s|%s\n", qPrintable(name), value, qPrintable(referenceName),
                reference, qPrintable(unit), qPrintable(goal), pass ? "PASS" : "FAIL");
    std::fflush(stdout);
}

// Best wall time in seconds of `runs` calls.
inline double BestSeconds(int runs, const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Best wall time in seconds of running a shell command `runs` times.
inline double BestCommandSeconds(int runs, const QString &shellCommand)
{
    return BestSeconds(runs, [&] {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shellCommand});
        p.waitForFinished(-1);
    });
}

// Peak resident memory of this process so far, in bytes.
inline double PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024.0;
}

} // namespace Bench
