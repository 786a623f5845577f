// Drip-feeding over a pseudo-terminal with LineDelay 0, in real time, as a machine on the
// master side sees it:
// - a machine that takes 960 or 11,520 bytes a second (a 9600 or 115200 baud line) into a
//   256-byte buffer and holds the sender with XOFF when 200 bytes wait, releasing it with
//   XON at 64: its throughput against that rate, the highest buffer level, the sender's CPU;
//   every block arrives once and in order;
// - a machine that reads as fast as it can: blocks per second;
// - a 1 GB program: how soon the first block goes out, and the resident memory meanwhile.
// Run with names (machine960 machine11520 unlimited gigabyte) to run only those parts.
#include "BenchSupport.h"
#include "library/MachineProfile.h"
#include "transfer/SerialPort.h"
#include "transfer/Transmission.h"

#include "PseudoTerminal.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char XOn = 0x11;
constexpr char XOff = 0x13;
constexpr int BufferSize = 256;
constexpr int XOffLevel = 200;
constexpr int XOnLevel = 64;
constexpr int BlockBytes = 20;

// "N0000001 G1 X1 Y2" and Cr Lf: 20 bytes, numbered from 1.
QByteArray Block(qint64 number)
{
    return "N" + QByteArray::number(number).rightJustified(7, '0') + " G1 X1 Y2\r\n";
}

// The machine: reads the master side in a thread of its own into its buffer, takes bytes
// out of the buffer at its rate (all at once without a rate), and sends XOFF and XON by the
// buffer level. Checks that the blocks arrive numbered 1, 2, 3, ... with nothing lost or twice.
class MachineEmulator
{
public:
    MachineEmulator(int fd, int bytesPerSecond)
        : m_fd(fd), m_rate(bytesPerSecond), m_thread([this] { run(); })
    {
    }
    ~MachineEmulator() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<qint64> received{0};
    std::atomic<qint64> consumed{0};
    std::atomic<qint64> blocks{0};
    std::atomic<qint64> blockErrors{0};
    std::atomic<int> highest{0};
    std::atomic<int> xoffs{0};
    std::atomic<qint64> firstByteNs{0}; // since the epoch of Clock
    std::atomic<qint64> lastBlockNs{0};

private:
    void run()
    {
        char buffer[4096];
        int level = 0;
        bool held = false;
        double credit = 0;
        auto last = Clock::now();
        QByteArray line;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 1);
            const auto now = Clock::now();
            const qint64 nowNs =
                std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
            if (ready > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (received == 0)
                        firstByteNs = nowNs;
                    received += n;
                    level += int(n);
                    highest = std::max(highest.load(), level);
                    for (ssize_t i = 0; i < n; ++i) {
                        if (buffer[i] != '\n') {
                            line += buffer[i];
                            continue;
                        }
                        if (line.startsWith('N')) { // the "%" line before the blocks does not count
                            ++blocks;
                            if (line != Block(blocks).chopped(1))
                                ++blockErrors;
                            lastBlockNs = nowNs;
                        }
                        line.clear();
                    }
                }
            }
            if (m_rate == 0) {
                consumed += level;
                level = 0;
            } else {
                credit += m_rate * std::chrono::duration<double>(now - last).count();
                const int take = std::min(level, int(credit));
                level -= take;
                credit -= take;
                consumed += take;
                if (level == 0)
                    credit = std::min(credit, 1.0); // an empty buffer saves no time for later
            }
            last = now;
            if (!held && level >= XOffLevel) {
                held = ::write(m_fd, &XOff, 1) == 1;
                ++xoffs;
            } else if (held && level <= XOnLevel) {
                held = ::write(m_fd, &XOn, 1) != 1;
            }
        }
    }

    int m_fd;
    int m_rate;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

struct Rig
{
    Rig() : port(TickClock::system()), send(profile, port, transmitTrigger)
    {
        setProfileDefaults(profile, QStringLiteral("BENCH"));
        profile.LogPath = env.path(QStringLiteral("log"));
        QDir().mkpath(profile.LogPath);
        profile.StartDelay = 0;
        profile.LineDelay = 0;
        profile.AddName = false;
        profile.EndCharStr = QString();
        computeDerivedValues(profile);
        pty.mapToComPort(1);
        port.setComNumber(1);
        port.setBaud(9600);
        port.setDataBits(8);
        port.setParity(ParityKind::None);
        port.setHwFlowOptions(0);
        port.setSwFlowOptions(SWFlowMode::Transmit);
        port.setOpen(true);
        transmitTrigger = port.registerTimerTrigger();
        QObject::connect(&port, &SerialPort::timerTriggerFired, &send,
                         [this](SerialPort::TriggerHandle handle) {
                             if (handle == transmitTrigger)
                                 send.transmitTriggerFired();
                         });
    }

    QString programPath() const
    {
        return profile.SourcePath + QDir::separator() + QStringLiteral("BENCH.NC");
    }

    // A program of `count` numbered blocks after its "%" line, written in pieces.
    void writeProgram(qint64 count)
    {
        QFile file(programPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("%\r\n");
        QByteArray piece;
        for (qint64 i = 1; i <= count; ++i) {
            piece += Block(i);
            if (piece.size() >= (1 << 20)) {
                file.write(piece);
                piece.clear();
            }
        }
        file.write(piece);
    }

    // Runs the event loop for `ms` milliseconds, or until the transmission has ended.
    void run(int ms, const std::function<void()> &everyTenth = {})
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (everyTenth)
                everyTenth();
            if (!send.state().Transmitting)
                QCoreApplication::quit();
        });
        watch.start(100);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::quit(); });
        limit.start(ms);
        QCoreApplication::exec();
    }

    TestEnvironment env;
    PseudoTerminal pty;
    MachineProfile profile;
    SerialPort port;
    SerialPort::TriggerHandle transmitTrigger = 0;
    Transmission send;
};

// A machine at `rate` bytes a second with its 256-byte buffer and XON/XOFF.
void PacedMachine(int rate, int seconds)
{
    Rig rig;
    rig.writeProgram(qint64(rate) * seconds * 2 / BlockBytes);
    MachineEmulator machine(rig.pty.masterFd(), rate);
    rig.send.prepareSend(QStringLiteral("BENCH.NC"));

    // The first two seconds fill the buffers; the rate and the CPU are taken after them.
    qint64 consumedAt = 0;
    double cpuAt = 0;
    auto timeAt = Clock::now();
    QTimer::singleShot(2000, [&] {
        consumedAt = machine.consumed;
        cpuAt = ThreadCpuSeconds();
        timeAt = Clock::now();
    });
    rig.run(seconds * 1000);
    const double wall = std::chrono::duration<double>(Clock::now() - timeAt).count();
    const double cpu = ThreadCpuSeconds() - cpuAt;
    const double throughput = double(machine.consumed - consumedAt) / wall;
    machine.stop();
    rig.port.setOpen(false);

    const QString name = QStringLiteral("drip-feed, machine at %1 B/s, 20-byte blocks").arg(rate);
    std::printf("%s: %.0f bytes/s, %lld blocks, %lld out of order, highest level %d, %d XOFF, CPU %.2f %%\n",
                qPrintable(name), throughput, static_cast<long long>(machine.blocks.load()),
                static_cast<long long>(machine.blockErrors.load()), machine.highest.load(),
                machine.xoffs.load(), 100.0 * cpu / wall);
    Bench::Figure(name + QStringLiteral(": throughput (bytes/s)"), throughput,
                  QStringLiteral("machine's rate"), rate, QStringLiteral("bytes/s"),
                  QStringLiteral(">= 95% of the rate"), throughput >= 0.95 * rate);
    Bench::Figure(name + QStringLiteral(": blocks lost, doubled or out of order"),
                  double(machine.blockErrors), QStringLiteral("-"), 0, QString(), QStringLiteral("0"),
                  machine.blockErrors == 0);
    Bench::Figure(name + QStringLiteral(": highest buffer level (bytes)"), machine.highest,
                  QStringLiteral("machine buffer"), BufferSize, QStringLiteral("bytes"),
                  QStringLiteral("reported"), true);
    Bench::Figure(name + QStringLiteral(": sender CPU (% of a core)"), 100.0 * cpu / wall,
                  QStringLiteral("-"), 0, QStringLiteral("%"),
                  rate > 1000 ? QStringLiteral("< 2 %") : QStringLiteral("-"),
                  rate <= 1000 || 100.0 * cpu / wall < 2.0);
}

// A machine without a rate limit: how many blocks a second the sender gets out.
void UnlimitedMachine(int seconds)
{
    Rig rig;
    rig.writeProgram(2000000);
    MachineEmulator machine(rig.pty.masterFd(), 0);
    rig.send.prepareSend(QStringLiteral("BENCH.NC"));
    rig.run(seconds * 1000);
    machine.stop();
    rig.port.setOpen(false);
    const double span = double(machine.lastBlockNs - machine.firstByteNs) / 1e9;
    const double perSecond = span > 0 ? double(machine.blocks) / span : 0;
    std::printf("unlimited machine: %lld blocks in %.2f s, %lld out of order\n",
                static_cast<long long>(machine.blocks.load()), span,
                static_cast<long long>(machine.blockErrors.load()));
    Bench::Figure(QStringLiteral("drip-feed, machine without rate limit: blocks per second"), perSecond,
                  QStringLiteral("Qt NC sender"), 4000, QStringLiteral("lines/s"), QStringLiteral(">= 4,000"),
                  perSecond >= 4000 && machine.blockErrors == 0);
}

// A 1 GB program: the first block goes out at once, and memory stays flat while it is sent.
void GigabyteProgram(int seconds)
{
    Rig rig;
    rig.writeProgram((qint64(1) << 30) / BlockBytes);
    const double residentBefore = ResidentBytes();
    MachineEmulator machine(rig.pty.masterFd(), 0);
    const auto begin = Clock::now();
    const qint64 beginNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(begin.time_since_epoch()).count();
    rig.send.prepareSend(QStringLiteral("BENCH.NC"));
    double highest = ResidentBytes();
    rig.run(seconds * 1000, [&] { highest = std::max(highest, ResidentBytes()); });
    highest = std::max(highest, ResidentBytes());
    machine.stop();
    rig.port.setOpen(false);
    QFile::remove(rig.programPath());
    const double firstBlock = machine.firstByteNs > 0 ? double(machine.firstByteNs - beginNs) / 1e9 : 1e9;
    std::printf(
        "1 GB program: first byte after %.3f s, %lld blocks in %d s, resident %.1f MB before, %.1f MB "
        "highest\n",
        firstBlock, static_cast<long long>(machine.blocks.load()), seconds, residentBefore / 1e6,
        highest / 1e6);
    Bench::Figure(QStringLiteral("drip-feed, 1 GB program: first block after (s)"), firstBlock,
                  QStringLiteral("-"), 0, QStringLiteral("s"), QStringLiteral("< 1 s"), firstBlock < 1.0);
    Bench::Figure(QStringLiteral("drip-feed, 1 GB program: highest resident memory (MB)"), highest / 1e6,
                  QStringLiteral("-"), 0, QStringLiteral("MB"), QStringLiteral("< 64 MB"), highest < 64e6);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList parts = app.arguments().mid(1);
    if (parts.isEmpty())
        parts = {QStringLiteral("machine960"), QStringLiteral("machine11520"), QStringLiteral("unlimited"),
                 QStringLiteral("gigabyte")};
    for (const QString &part : parts) {
        if (part == QLatin1String("machine960"))
            PacedMachine(960, 12);
        else if (part == QLatin1String("machine11520"))
            PacedMachine(11520, 12);
        else if (part == QLatin1String("unlimited"))
            UnlimitedMachine(10);
        else if (part == QLatin1String("gigabyte"))
            GigabyteProgram(10);
    }
    return 0;
}
