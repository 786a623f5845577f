// Sixteen always-on machines served at once by the service (the program without a window),
// each on its own pseudo-terminal:
// - every machine punches out a program at the pace of a 115200-baud line (11,520 bytes a
//   second), all at the same time: the CPU of the whole process, and every stored program
//   byte for byte;
// - every machine asks for a program in the same second: every request answered, and how
//   long after the end of its request the last machine gets its first byte.
// The machines are played by a child process (the pacing writer) and a reader thread, so
// that the CPU measured is the service's own.
//
// Then a shop of 256 always-on machines at 9600 baud: the time from the service's start
// until every port is open (also at 16 and 64 machines, to see it grow with the count), the
// CPU of the process while all 256 receive at once, its resident memory, and every program
// stored byte for byte.
#include "BenchSupport.h"
#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestMachines.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "service/ShopService.h"
#include "transfer/MachineFleet.h"
#include "transfer/TransferSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Machines = 16;
constexpr int BytesPerSecond = 11520;
constexpr int Seconds = 8;

QString MachineName(int i)
{
    return QStringLiteral("M%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

QByteArray Program(int machine)
{
    QByteArray bytes =
        "%\r\nO1" + QByteArray::number(machine) + " (PROG" + QByteArray::number(machine) + ")\r\n";
    for (int i = 1; bytes.size() < BytesPerSecond * Seconds; ++i)
        bytes += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number((i * 7 + machine) % 997) +
                 ".5 Y-" + QByteArray::number(i % 113) + ".25 F200\r\n";
    return bytes + "M30\r\n%\r\n";
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

// A child process writes every program into its master, `chunk` bytes every 10 ms each.
pid_t StartPacedWriter(const std::vector<PseudoTerminal *> &lines, const std::vector<QByteArray> &programs,
                       qsizetype chunk = 115)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    std::vector<qsizetype> done(lines.size(), 0);
    auto next = Clock::now();
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const qsizetype size = std::min<qsizetype>(chunk, programs[i].size() - done[i]);
            if (size <= 0)
                continue;
            WriteAll(lines[i]->masterFd(), programs[i].constData() + done[i], size);
            done[i] += size;
            more = true;
        }
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    ::_exit(0);
}

// Waits (at most `timeoutMs`) until every program is stored and no machine receives any
// more; then how many of the stored files (after their header line) are the programs sent.
int StoredByteForByte(MachineFleet &fleet, const std::vector<QByteArray> &programs,
                      const std::function<QString(int)> &storedPath, int timeoutMs)
{
    const int count = int(programs.size());
    Bench::RunUntil(
        [&] {
            for (int i = 0; i < count; ++i)
                if (!QFile::exists(storedPath(i)))
                    return false;
            for (TransferSession *session : fleet.sessions())
                if (session->reception().Receiving)
                    return false;
            return true;
        },
        timeoutMs, 20);
    int identical = 0;
    for (int i = 0; i < count; ++i) {
        QFile file(storedPath(i));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stored = file.readAll();
        if (stored.mid(stored.indexOf('\n') + 1) == programs[i])
            ++identical;
    }
    return identical;
}

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A shop of `count` always-on machines on pseudo-terminals, served by the service: the
// seconds from its start until every port is open. With `receive`, every machine then punches
// out a program at the pace of a 9600-baud line, all at once, and the figures of that follow.
double ServeShop(int count, bool receive)
{
    TestEnvironment env;
    std::vector<std::unique_ptr<PseudoTerminal>> terminals;
    std::vector<PseudoTerminal *> lines;
    QStringList devices;
    for (int i = 0; i < count; ++i) {
        terminals.push_back(std::make_unique<PseudoTerminal>());
        lines.push_back(terminals.back().get());
        devices << lines.back()->slaveName();
    }
    StoreManyTestMachines(QStringLiteral("M"), devices);
    const double residentBefore = ResidentMegabytes();

    const auto started = Clock::now();
    ShopService service([](const QString &) {});
    MachineFleet &fleet = service.fleet();
    // The first machine's port opens as soon as it is read, before the next one is.
    double firstServed = -1;
    QObject::connect(&fleet, &MachineFleet::machineServed, &fleet, [&] {
        if (firstServed < 0 && fleet.sessions().size() == 2)
            firstServed = std::chrono::duration<double>(Clock::now() - started).count();
    });
    service.start();
    Bench::RunUntil(
        [&] {
            for (TransferSession *session : fleet.sessions())
                if (!session->port().isOpen())
                    return false;
            return fleet.machines().size() == count;
        },
        600000, 20);
    const double startup = std::chrono::duration<double>(Clock::now() - started).count();
    if (count == 256)
        Bench::Figure("service start-up until the first of 256 machines is served (s)", firstServed, "-", 0,
                      "s", "< 1 s", firstServed >= 0 && firstServed < 1);
    if (!receive) {
        service.stop(QStringLiteral("Messung beendet"));
        return startup;
    }

    Bench::RunUntil([] { return false; }, 300, 20);
    std::vector<QByteArray> programs;
    constexpr int Rate = 960; // bytes a second at 9600 baud
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = "%\r\nO1" + QByteArray::number(i) + " (PROG" + QByteArray::number(i) + ")\r\n";
        for (int n = 1; bytes.size() < Rate * Seconds; ++n)
            bytes +=
                "N" + QByteArray::number(n * 10) + " G1 X" + QByteArray::number((n * 7 + i) % 997) + "\r\n";
        programs.push_back(bytes + "M30\r\n%\r\n");
    }
    const double cpuBefore = ProcessCpuSeconds();
    const auto receiving = Clock::now();
    const pid_t writer = StartPacedWriter(lines, programs, Rate / 100);
    int status = 0;
    double peak = 0;
    Bench::RunUntil(
        [&] {
            peak = std::max(peak, ResidentMegabytes());
            return ::waitpid(writer, &status, WNOHANG) == writer;
        },
        120000, 20);
    const double wall = std::chrono::duration<double>(Clock::now() - receiving).count();
    const double share = (ProcessCpuSeconds() - cpuBefore) / wall * 100;
    const QString what = QStringLiteral("%1 machines").arg(count);
    Bench::Figure(what + " receiving at 9600 baud each, CPU of the process (% of a core)", share, "-", 0, "%",
                  "< 10 %", share < 10);
    Bench::Figure(what + " receiving, resident memory of the process (MB)", peak, "before serving",
                  residentBefore, "MB", "< 100 MB", peak < 100);
    const auto storedPath = [&](int i) {
        return fleet.profile(QStringLiteral("M%1").arg(i + 1, 3, 10, QLatin1Char('0')))->SourcePath +
               QStringLiteral("/PROG") + QString::number(i);
    };
    const int identical = StoredByteForByte(fleet, programs, storedPath, 30000);
    Bench::Figure(what + ": programs stored byte for byte", identical, "of", count, "", "all",
                  identical == count);
    service.stop(QStringLiteral("Messung beendet"));
    Bench::RunUntil([] { return false; }, 200, 20);
    return startup;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Wendrix"));
    TestEnvironment env;
    std::vector<std::unique_ptr<PseudoTerminal>> terminals;
    std::vector<PseudoTerminal *> lines;
    std::vector<MachineProfile> profiles;
    for (int i = 0; i < Machines; ++i) {
        terminals.push_back(std::make_unique<PseudoTerminal>());
        lines.push_back(terminals.back().get());
        lines.back()->mapToComPort(i + 1);
        MachineProfile p;
        setProfileDefaults(p, MachineName(i));
        p.ComPort = i + 1;
        p.Baud = 115200;
        p.Databits = 8;
        p.Parity = ParityKind::None;
        p.ExitDelay = p.BreakDelay = p.StopDelay = p.StartDelay = 1;
        p.AlwaysOn = true;
        computeDerivedValues(p);
        writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(p.MachineName));
        writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(p.MachineName));
        profiles.push_back(p);
    }

    ShopService service([](const QString &) {});
    service.start();
    MachineFleet &fleet = service.fleet();
    Bench::RunUntil(
        [&] {
            for (const QString &machine : fleet.machines())
                if (!fleet.session(machine)->port().isOpen())
                    return false;
            return fleet.machines().size() == Machines;
        },
        10000, 20);
    Bench::RunUntil([] { return false; }, 300, 20);

    // ---- sixteen receptions at once, at the pace of the line ----
    std::vector<QByteArray> programs;
    for (int i = 0; i < Machines; ++i)
        programs.push_back(Program(i));
    const double cpuBefore = ProcessCpuSeconds();
    const auto started = Clock::now();
    const pid_t writer = StartPacedWriter(lines, programs);
    int status = 0;
    Bench::RunUntil([&] { return ::waitpid(writer, &status, WNOHANG) == writer; }, 120000, 20);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    const double share = (ProcessCpuSeconds() - cpuBefore) / wall * 100;
    Bench::Figure("16 machines receiving at 115200 baud each, CPU of the process (% of a core)", share, "-",
                  0, "%", "< 10 %", share < 10);

    const auto storedPath = [&](int i) {
        return profiles[i].SourcePath + QStringLiteral("/PROG") + QString::number(i);
    };
    const int identical = StoredByteForByte(fleet, programs, storedPath, 20000);
    Bench::Figure("programs stored byte for byte (of 16)", identical, "-", 0, "", "16",
                  identical == Machines);

    // ---- sixteen requests in the same second ----
    const QByteArray requested = "%\r\nO0815 (WELLE)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n";
    const QByteArray expected = "%*\r\nO0815 (*)\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%";
    for (int i = 0; i < Machines; ++i) {
        QFile file(profiles[i].GroupPath + QStringLiteral("/4711.NC2"));
        file.open(QIODevice::WriteOnly);
        file.write(requested);
    }
    for (PseudoTerminal *line : lines)
        line->readAvailable(); // nothing may wait from before
    std::array<double, Machines> requestEnd{};
    std::array<double, Machines> firstByte{};
    std::array<QByteArray, Machines> answers;
    std::atomic<bool> readerDone = false;
    const auto t0 = Clock::now();
    const auto since = [t0] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    std::thread reader([&] {
        const QByteArray request = "%100\r\nN05 X4711\r\nN10 Z2\r\nM30\r\n%";
        for (int i = 0; i < Machines; ++i) {
            WriteAll(lines[i]->masterFd(), request.constData(), request.size());
            requestEnd[i] = since();
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // within one second
        }
        std::array<pollfd, Machines> fds{};
        for (int i = 0; i < Machines; ++i)
            fds[i] = {lines[i]->masterFd(), POLLIN, 0};
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            bool all = true;
            for (int i = 0; i < Machines; ++i)
                all = all && answers[i].size() >= expected.size();
            if (all)
                break;
            if (::poll(fds.data(), Machines, 100) <= 0)
                continue;
            for (int i = 0; i < Machines; ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                char buffer[512];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0)
                    continue;
                if (answers[i].isEmpty())
                    firstByte[i] = since();
                answers[i].append(buffer, n);
            }
        }
        readerDone = true;
    });
    Bench::RunUntil([&] { return bool(readerDone); }, 30000, 20);
    reader.join();
    int answered = 0;
    double latest = 0;
    for (int i = 0; i < Machines; ++i) {
        if (answers[i] == expected)
            ++answered;
        latest = std::max(latest, firstByte[i] > 0 ? firstByte[i] - requestEnd[i] : 1e9);
    }
    Bench::Figure("16 requests in one second, answered byte for byte (of 16)", answered, "-", 0, "", "16",
                  answered == Machines);
    const double startDelay = profiles[0].StartDelay;
    Bench::Figure("the last answer's first byte after its request's end (s)", latest, "StartDelay",
                  startDelay, "s", "< 2 s + StartDelay", latest < 2 + startDelay);
    service.stop(QStringLiteral("Messung beendet"));
    Bench::RunUntil([] { return false; }, 200, 20);

    // ---- a shop of 256 machines: start-up and receiving at once ----
    const double at16 = ServeShop(16, false);
    const double at64 = ServeShop(64, false);
    const double at256 = ServeShop(256, true);
    Bench::Figure("service start-up until every port is open, 16 machines (s)", at16, "-", 0, "s", "-", true);
    Bench::Figure("service start-up until every port is open, 64 machines (s)", at64, "-", 0, "s", "-", true);
    Bench::Figure("service start-up until every port is open, 256 machines (s)", at256, "-", 0, "s", "< 2 s",
                  at256 < 2);
    const double growth = (at256 / 256) / (at16 / 16);
    Bench::Figure("start-up time per machine, 256 against 16 machines", growth, "linear", 1, "x", "<= 2x",
                  growth <= 2);
    return 0;
}
