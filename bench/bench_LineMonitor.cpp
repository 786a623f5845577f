// What the line monitor costs: a 10 MB flood received over a pseudo-terminal by the transfer
// session, with the "Leitungsmonitor" window open on its port against the same flood without
// it, alternately in one run; and the monitor's resident memory after 100 MB have passed.
#include "BenchSupport.h"
#include "SessionOnTerminal.h"
#include "TestEnvironment.h"
#include "transfer/LineMonitor.h"
#include "transfer/SerialPort.h"
#include "transfer/gui/LineMonitorWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype FloodBytes = 10 * 1024 * 1024;

QByteArray FloodProgram()
{
    QByteArray bytes = "%\r\nO1234 (BENCH)\r\n";
    bytes.reserve(FloodBytes + 100);
    for (int i = 1; bytes.size() < FloodBytes; ++i)
        bytes += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i % 997) + ".5 Y-" +
                 QByteArray::number(i % 113) + ".25 F200\r\n";
    return bytes + "M30\r\n%";
}

void WriteAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            return;
        if (n > 0)
            done += n;
    }
}

// Seconds the session needs to take the whole flood, with or without a monitor window.
double Flood(const QByteArray &program, bool withMonitor, bool *complete)
{
    SessionOnTerminal rig;
    rig.start();
    std::unique_ptr<LineMonitorWindow> window;
    if (withMonitor) {
        window = std::make_unique<LineMonitorWindow>(rig.session->port(), QStringLiteral("BENCH"));
        window->show();
    }
    const int fd = rig.terminal.masterFd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const qint64 target = rig.session->port().charactersRead() + program.size();
    QElapsedTimer timer;
    timer.start();
    std::thread writer(WriteAll, fd, std::cref(program));
    Bench::RunUntil([&] { return rig.session->port().charactersRead() >= target; }, 300000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    writer.join();
    *complete = rig.session->port().charactersRead() >= target &&
                (!window || window->monitor().bytesIn() == program.size());
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    const QByteArray program = FloodProgram();

    // 100 MB through the monitor, first, before the floods have grown the heap: it keeps its
    // few megabytes.
    {
        const double idle = double(Bench::ResidentKiB()) * 1024;
        LineMonitor monitor;
        const QByteArray chunk = program.left(4096);
        for (qint64 passed = 0; passed < 100LL * 1024 * 1024; passed += chunk.size()) {
            monitor.recordReceived(chunk);
            if (passed % (1 << 20) < chunk.size())
                monitor.recordSent("\x11");
        }
        const double growth = (double(Bench::ResidentKiB()) * 1024 - idle) / 1e6;
        Bench::Figure("line monitor, resident memory above idle after 100 MB (MB)", growth, "-", 0, "MB",
                      "< 64 MB", growth < 64);
    }

    // Alternately, best of three each: pseudo-terminal rates vary from run to run.
    double without = 1e30, with = 1e30;
    bool complete = true;
    for (int run = 0; run < 3; ++run) {
        bool done = false;
        without = std::min(without, Flood(program, false, &done));
        complete = complete && done;
        with = std::min(with, Flood(program, true, &done));
        complete = complete && done;
    }
    const double ratio = without / with;
    Bench::Figure("10 MB flood with the line monitor open / without (rate ratio)", ratio, "without monitor",
                  1.0, "x", ">= 0.9", ratio >= 0.9);
    Bench::Figure("10 MB flood with the line monitor open (s)", with, "without monitor", without, "s", "-",
                  true);
    Bench::Figure("every flood byte received and recorded (1 = yes)", complete, "-", 1, "", "= 1", complete);
    return 0;
}
