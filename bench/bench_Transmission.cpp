// Pacing and throughput of the paced transmission over a pseudo-terminal, in real time on the
// system's tick clock, as the machine on the master side sees them:
// - 200 lines with LineDelay 1 and 3: the intervals between line ends, against the ideal
//   bounds of more than n and at most n + 1 ticks of 55 ms;
// - a machine that reads only 960 bytes a second (a 9600-baud line): the output buffer level
//   after every write, against half the buffer plus one line.
#include "BenchSupport.h"
#include "library/MachineProfile.h"
#include "transfer/SerialPort.h"
#include "transfer/Transmission.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The machine: reads the master side in a thread of its own, at full speed or at a fixed
// byte rate, and notes when each line end arrived.
class Machine
{
public:
    Machine(int fd, int bytesPerSecond) : m_fd(fd), m_rate(bytesPerSecond), m_thread([this] { run(); }) {}
    ~Machine() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::vector<Clock::time_point> lineEnds;
    std::vector<std::pair<Clock::time_point, qint64>> progress; // time, bytes so far
    qint64 bytes = 0;

private:
    void run()
    {
        char buffer[4096];
        const auto slice = std::chrono::milliseconds(50);
        auto next = Clock::now();
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            size_t want = sizeof buffer;
            if (m_rate > 0) {
                std::this_thread::sleep_until(next);
                next += slice;
                want = size_t(m_rate / 20); // 50 ms worth
            }
            const ssize_t n = ::read(m_fd, buffer, want);
            if (n <= 0)
                continue;
            const auto now = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == '\n')
                    lineEnds.push_back(now);
            bytes += n;
            progress.emplace_back(now, bytes);
        }
    }

    int m_fd;
    int m_rate;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Rig
{
    Rig() : port(TickClock::system()), send(profile, port, transmitTrigger)
    {
        setProfileDefaults(profile, QStringLiteral("BENCH"));
        profile.LogPath = env.path(QStringLiteral("log"));
        QDir().mkpath(profile.LogPath);
        profile.StartDelay = 0;
        profile.AddName = false;
        computeDerivedValues(profile);
        pty.mapToComPort(1);
        port.setComNumber(1);
        port.setBaud(9600);
        port.setDataBits(8);
        port.setParity(ParityKind::None);
        port.setHwFlowOptions(0);
        port.setOpen(true);
        transmitTrigger = port.registerTimerTrigger();
        QObject::connect(&port, &SerialPort::timerTriggerFired, &send,
                         [this](SerialPort::TriggerHandle handle) {
                             if (handle == transmitTrigger)
                                 send.transmitTriggerFired();
                         });
    }

    void writeProgram(const QByteArray &bytes)
    {
        QFile file(profile.SourcePath + QDir::separator() + QStringLiteral("BENCH.NC"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    // Runs the event loop until the port has written everything out (at most a second), and a
    // little longer so that the machine has read it.
    void drainOutput()
    {
        QDeadlineTimer deadline(1000);
        while (port.outputPending() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(100);
    }

    // Runs the event loop until the transmission has ended or `limitMs` has passed.
    void runUntilDone(int limitMs)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (!send.state().Transmitting)
                QCoreApplication::quit();
        });
        watch.start(20);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::quit(); });
        limit.start(limitMs);
        QCoreApplication::exec();
    }

    TestEnvironment env;
    PseudoTerminal pty;
    MachineProfile profile;
    SerialPort port;
    SerialPort::TriggerHandle transmitTrigger = 0;
    Transmission send;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void Pacing(int lineDelay)
{
    Rig rig;
    rig.profile.LineDelay = lineDelay;
    QByteArray program("%\r\n");
    for (int i = 1; i < 200; ++i)
        program += "N" + QByteArray::number(i * 10) + " G1 X12.5 Y-3.25 F200\r\n";
    rig.writeProgram(program);
    Machine machine(rig.pty.masterFd(), 0);
    rig.send.prepareSend(QStringLiteral("BENCH.NC"));
    // The start countdown, 200 lines at up to n+1 ticks each, and room to spare.
    rig.runUntilDone(secondsToTicks(rig.profile.StartDelay) * 55 + 200 * (lineDelay + 1) * 55 + 5000);
    // The last line may still wait in the port's output when the transmission ends; the
    // event loop writes it out.
    rig.drainOutput();
    machine.stop();

    std::vector<double> intervals;
    for (size_t i = 1; i < machine.lineEnds.size(); ++i)
        intervals.push_back(
            std::chrono::duration<double, std::milli>(machine.lineEnds[i] - machine.lineEnds[i - 1]).count());
    const double low = 55.0 * lineDelay;
    const double high = 55.0 * (lineDelay + 1);
    const double slack = 10.0; // a few ms: scheduling of the event loop and of the reader
    const long inside = std::count_if(intervals.begin(), intervals.end(),
                                      [&](double v) { return v > low - slack && v <= high + slack; });
    const QString name = QStringLiteral("pacing LineDelay %1").arg(lineDelay);
    std::printf("%s, %zu intervals: min %.1f  median %.1f  p99 %.1f  max %.1f ms (ideal (%.0f, %.0f])\n",
                qPrintable(name), intervals.size(), Percentile(intervals, 0), Percentile(intervals, 0.5),
                Percentile(intervals, 0.99), Percentile(intervals, 1), low, high);
    const bool allLines = machine.lineEnds.size() == 200;
    Bench::Figure(name + QStringLiteral(": shortest interval (ms)"), Percentile(intervals, 0),
                  QStringLiteral("n ticks"), low, QStringLiteral("ms"), QStringLiteral("> n ticks - 10 ms"),
                  allLines && Percentile(intervals, 0) > low - slack);
    Bench::Figure(name + QStringLiteral(": longest interval (ms)"), Percentile(intervals, 1),
                  QStringLiteral("n+1 ticks"), high, QStringLiteral("ms"),
                  QStringLiteral("<= n+1 ticks + 10 ms"),
                  allLines && Percentile(intervals, 1) <= high + slack);
    Bench::Figure(name + QStringLiteral(": intervals within the bounds (%)"),
                  intervals.empty() ? 0.0 : 100.0 * double(inside) / double(intervals.size()),
                  QStringLiteral("all"), 100.0, QStringLiteral("%"), QStringLiteral("100"),
                  allLines && inside == long(intervals.size()));
}

void SlowMachine()
{
    constexpr int Rate = 960;
    constexpr int Seconds = 20;
    Rig rig;
    rig.profile.LineDelay = 0;
    const QByteArray filler(380, 'X');
    QByteArray program("%\r\n");
    for (int i = 1; i < 400; ++i)
        program += "N" + QByteArray::number(i) + " (" + filler + ")\r\n";
    const int lineBytes = int(filler.size()) + 12;
    rig.writeProgram(program);

    int highest = 0;
    QObject::connect(&rig.send, &Transmission::progressChanged,
                     [&] { highest = std::max(highest, rig.port.outputPending()); });
    Machine machine(rig.pty.masterFd(), Rate);
    const auto begin = Clock::now();
    rig.send.prepareSend(QStringLiteral("BENCH.NC"));
    rig.runUntilDone(Seconds * 1000);
    machine.stop();
    rig.port.setOpen(false);

    // The rate once the pseudo-terminal's own buffer is full: the second half of the run.
    qint64 halfBytes = 0;
    auto halfTime = begin;
    for (const auto &[time, bytes] : machine.progress) {
        if (time - begin < std::chrono::seconds(Seconds / 2)) {
            halfBytes = bytes;
            halfTime = time;
        }
    }
    const double rate =
        machine.progress.empty()
            ? 0.0
            : double(machine.bytes - halfBytes) /
                  std::chrono::duration<double>(machine.progress.back().first - halfTime).count();
    const int limit = SerialPort::OutSize / 2 + lineBytes;
    std::printf("slow machine: %lld bytes in %d s, %.0f bytes/s in the second half, highest output level %d "
                "(limit %d)\n",
                static_cast<long long>(machine.bytes), Seconds, rate, highest, limit);
    Bench::Figure(QStringLiteral("slow machine 960 B/s: highest output level (bytes)"), highest,
                  QStringLiteral("half buffer + one line"), limit, QStringLiteral("bytes"),
                  QStringLiteral("<= limit"), highest <= limit && highest >= SerialPort::OutSize / 2);
    Bench::Figure(QStringLiteral("slow machine 960 B/s: throughput (bytes/s)"), rate,
                  QStringLiteral("reader rate"), Rate, QStringLiteral("bytes/s"),
                  QStringLiteral(">= 95% of the reader"), rate >= 0.95 * Rate);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Pacing(1);
    Pacing(3);
    SlowMachine();
    return 0;
}
