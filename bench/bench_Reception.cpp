// Receiving from a machine that floods the line: a 10 MB program punched out over a
// pseudo-terminal into the program's serial component and receive path, beside `cat` copying
// the same stream from a pseudo-terminal into a file. Also the CPU the receive path needs at
// the pace of a 115200-baud line, and the memory it takes for 10 MB.
#include "BenchSupport.h"
#include "PortReceptionWiring.h"
#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "app/MessageBox.h"
#include "app/WendrixMain.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "transfer/ComPort.h"
#include "transfer/Reception.h"
#include "transfer/TickClock.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype ProgramBytes = 10 * 1024 * 1024;

QByteArray FloodProgram()
{
    QByteArray bytes = "%\r\nO1234 (BENCH)\r\n";
    bytes.reserve(ProgramBytes + 100);
    for (int i = 1; bytes.size() < ProgramBytes; ++i) {
        if (i % 50 == 0)
            bytes += "(KOMMENTAR ZEILE " + QByteArray::number(i) + ")\r\n";
        else
            bytes += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i % 997) + ".5 Y-" +
                     QByteArray::number(i % 113) + ".25 F200\r\n";
    }
    return bytes + "M30\r\n%";
}

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() * 1024.0;
    return 0;
}

// Writes `bytes` into a blocking file descriptor, `chunk` bytes every `pauseMs` milliseconds
// (all at once when pauseMs is 0).
void WriteAll(int fd, const QByteArray &bytes, qsizetype chunk, int pauseMs)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype end = pauseMs ? qMin(done + chunk, bytes.size()) : bytes.size();
        while (done < end) {
            const ssize_t n = ::write(fd, bytes.constData() + done, end - done);
            if (n < 0 && errno != EINTR)
                return;
            if (n > 0)
                done += n;
        }
        if (pauseMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

// Runs the event loop until `done` holds (looked at every `pollMs`) or `timeoutMs` has passed.
void RunUntil(const std::function<bool()> &done, int timeoutMs, int pollMs = 5)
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

// Lets VmHWM start again from the present resident size.
void ResetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

void MakeBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

struct CatResult
{
    double seconds = 0;
    double cpuSeconds = 0;
    bool complete = false;
};

// `cat` copies the slave side of a pseudo-terminal into a file while the master is flooded.
CatResult CatOverPty(const QByteArray &bytes, const QString &outPath)
{
    CatResult result;
    QFile::remove(outPath); // a copy left by an earlier run would look finished at once
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(slave, 0);
        ::dup2(out, 1);
        ::close(master);
        ::execlp("cat", "cat", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    QElapsedTimer timer;
    timer.start();
    std::thread writer(WriteAll, master, std::cref(bytes), 0, 0);
    QDeadlineTimer deadline(60000);
    while (QFileInfo(outPath).size() < bytes.size() && !deadline.hasExpired())
        QThread::usleep(200);
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.complete = QFileInfo(outPath).size() == bytes.size();
    writer.join();
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    ::close(master);
    return result;
}

// The program's serial component and receive path on a pseudo-terminal, wired as the main
// window wires them.
class ReceivingProgram : public ReceptionHost
{
public:
    ReceivingProgram(const MachineProfile &profile, const TickClock &clock)
        : Port(clock), Receiver(profile, *this)
    {
        Port.SetComNumber(1);
        Port.SetBaud(115200);
        Port.SetDataBits(8);
        Port.SetParity(ParityKind::None);
        Port.SetHWFlowOptions(0);
        Port.SetOpen(true);
        const PortReceptionTriggers triggers = WirePortToReception(Port, Receiver, profile.StartChar);
        NulTrigger = triggers.Nul;
        CrTrigger = triggers.Cr;
        LfTrigger = triggers.Lf;
        StartCharTrigger = triggers.StartChar;
        ReceiveTrigger = triggers.Receive;
    }

    void SetStatusPanel(int panel, const QString &text) override { Panels[panel] = text; }
    void ArmReceiveTrigger(int ticks) override { Port.ArmTimerTrigger(ReceiveTrigger, ticks, true); }
    void StopTransmission() override {}
    void RestartPacingCountdown(int) override {}
    void SetSendButtonEnabled(bool) override {}
    void LockSendControls(bool) override {}
    void PrepareSend(const QString &) override {}

    TComPort Port;
    Reception Receiver;
    QString Panels[3];
    TComPort::TriggerHandle NulTrigger = 0, CrTrigger = 0, LfTrigger = 0, StartCharTrigger = 0,
                            ReceiveTrigger = 0;
};

// A host that does nothing: the receive path alone, without port and window.
class SilentHost : public ReceptionHost
{
public:
    void SetStatusPanel(int, const QString &) override {}
    void ArmReceiveTrigger(int) override {}
    void StopTransmission() override {}
    void RestartPacingCountdown(int) override {}
    void SetSendButtonEnabled(bool) override {}
    void LockSendControls(bool) override {}
    void PrepareSend(const QString &) override {}
};

// Hands the program to the receive path as the serial component would, without the port:
// the characters between control characters through the availability event, then the trigger.
double ReceptionAloneSeconds(const MachineProfile &profile, const QString &text)
{
    SilentHost host;
    Reception reception(profile, host);
    const double cpuBefore = ThreadCpuSeconds();
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n' && c != u'%' && c != QChar(0))
            continue;
        if (i > from)
            reception.Available(QStringView(text).sliced(from, i - from));
        from = i + 1;
        if (c == u'\r')
            reception.CrArrived();
        else if (c == u'\n')
            reception.LfArrived();
        else if (c == u'%')
            reception.StartCharArrived(c);
        else
            reception.NulArrived();
    }
    return ThreadCpuSeconds() - cpuBefore;
}

struct FloodResult
{
    double seconds = 0;
    double cpuSeconds = 0;
    double storeSeconds = 0;
    double memoryGrowth = 0;
    bool identical = false;
};

// A machine floods `program` into a receiver on a fresh pseudo-terminal; `state` tells how far
// the reception is. The stored file must hold the flood (after the header line).
FloodResult Flood(const QByteArray &program, const QString &storedPath,
                  const std::function<const ReceptionState &()> &state,
                  const std::function<void()> &openReceiver)
{
    FloodResult result;
    PseudoTerminal pty;
    pty.mapToComPort(1);
    MakeBlocking(pty.masterFd());
    QFile::remove(storedPath);
    openReceiver();
    ResetPeakResident();
    const double residentBefore = ResidentBytes("VmRSS:");
    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    std::thread writer(WriteAll, pty.masterFd(), std::cref(program), 0, 0);
    RunUntil([&] { return state().EndFound; }, 300000);
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
    writer.join();
    // The end-wait of one second (counted in whole ticks), then the program is stored.
    RunUntil([&] { return !state().Receiving; }, 10000);
    const double endWait = SecondsToTicks(1) * TickClock::TickMilliseconds / 1000.0;
    result.storeSeconds = std::max(0.0, timer.nsecsElapsed() / 1e9 - result.seconds - endWait);
    result.memoryGrowth = ResidentBytes("VmHWM:") - residentBefore;
    QFile stored(storedPath);
    stored.open(QIODevice::ReadOnly);
    const QByteArray content = stored.readAll();
    result.identical = content.mid(content.indexOf('\n') + 1) == program.left(program.size() - 1);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    MachineProfile profile;
    SetProfileDefaults(profile, QStringLiteral("Standard"));
    profile.ExitDelay = 1;
    profile.ComPort = 1;
    profile.Baud = 115200;
    profile.Databits = 8;
    profile.Parity = ParityKind::None;
    ComputeDerivedValues(profile);
    WriteStartupMachine(profile, QStringLiteral("USER"));
    WriteOptionsGroup(profile, QStringLiteral("USER"), OptionsKeyPath(profile.MachineName));
    WriteComPortGroup(profile, QStringLiteral("USER"), ComPortKeyPath(profile.MachineName));
    MessageBox::setAutoAnswer(QMessageBox::Ok);

    const QByteArray program = FloodProgram();
    const qsizetype size = program.size();
    const QString stored = profile.SourcePath + QStringLiteral("/BENCH");

    // Rates on a pseudo-terminal vary from run to run; both sides get the best of three.
    constexpr int Runs = 3;
    CatResult cat;
    for (int run = 0; run < Runs; ++run) {
        const CatResult next = CatOverPty(program, env.path(QStringLiteral("cat.out")));
        if (!next.complete)
            std::fprintf(stderr, "warning: cat did not copy everything\n");
        if (run == 0 || next.seconds < cat.seconds)
            cat = next;
    }
    const double catRate = size / cat.seconds / 1e6;

    // The program: its main window with the serial component and the receive path.
    {
        std::unique_ptr<TMainApp> window;
        FloodResult flood, first;
        bool identical = true;
        for (int run = 0; run < Runs; ++run) {
            const FloodResult next = Flood(
                program, stored, [&]() -> const ReceptionState & { return window->ReceptionStatus(); },
                [&] {
                    window = std::make_unique<TMainApp>();
                    RunUntil([&] { return window->ComPort.Open(); }, 5000, 50);
                });
            window.reset();
            identical = identical && next.identical;
            if (run == 0)
                first = next;
            if (run == 0 || next.seconds < flood.seconds)
                flood = next;
        }
        const double rate = size / flood.seconds / 1e6;
        Bench::Figure("main window receives a 10 MB flood over a pty (MB/s)", rate, "cat over a pty", catRate,
                      "MB/s", ">= 1/4 of cat", rate >= catRate / 4);
        Bench::Figure("main window, CPU for the 10 MB flood (s)", flood.cpuSeconds, "cat over a pty",
                      cat.cpuSeconds, "s", "-", true);
        Bench::Figure("stored file identical to the flood (1 = yes)", identical, "-", 1, "", "= 1",
                      identical);
        Bench::Figure("storing 10 MB after the end-wait (s)", flood.storeSeconds, "-", 0, "s", "-", true);
        // Memory of the first run: nothing freed by an earlier reception is there to reuse.
        Bench::Figure("memory growth receiving 10 MB (MB)", first.memoryGrowth / 1e6, "program size",
                      size / 1e6, "MB", "<= 3x program", first.memoryGrowth <= 3.0 * size);
    }

    // The same without the window, and the receive path without the port: where the time goes.
    {
        std::unique_ptr<ReceivingProgram> receiver;
        const FloodResult flood = Flood(
            program, stored, [&]() -> const ReceptionState & { return receiver->Receiver.State(); },
            [&] { receiver = std::make_unique<ReceivingProgram>(profile, TickClock::System()); });
        Bench::Figure("serial component and receive path without window, CPU for 10 MB (s)", flood.cpuSeconds,
                      "cat over a pty", cat.cpuSeconds, "s", "-", true);
        const double alone = ReceptionAloneSeconds(profile, QString::fromLatin1(program));
        Bench::Figure("receive path alone, CPU for 10 MB (s)", alone, "-", 0, "s", "-", true);
    }

    // Pace of a 115200-baud line: 11,520 bytes a second, in chunks of 10 ms, for 5 s.
    {
        PseudoTerminal paced;
        paced.mapToComPort(1);
        MakeBlocking(paced.masterFd());
        TMainApp window;
        RunUntil([&] { return window.ComPort.Open(); }, 5000, 50);
        // What the earlier parts left to the event loop (deferred deletions) is done first.
        RunUntil([] { return false; }, 300);
        const QByteArray part = program.left(11520 * 5);
        const double cpuBefore = ThreadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        std::atomic<bool> done = false;
        std::thread writer([&] {
            WriteAll(paced.masterFd(), part, 115, 10);
            done = true;
        });
        RunUntil([&] { return bool(done); }, 60000, 250);
        writer.join();
        const double share = (ThreadCpuSeconds() - cpuBefore) / (timer.nsecsElapsed() / 1e9) * 100;
        Bench::Figure("main window, CPU receiving at 115200 baud (% of a core)", share, "-", 0, "%", "< 2 %",
                      share < 2);
    }
    return 0;
}
