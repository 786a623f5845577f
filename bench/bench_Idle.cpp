// CPU of the idle program: the main window with its port open on a pseudo-terminal and
// nothing happening, measured over a few seconds of the event loop. The ideal is zero:
// nothing may poll while the line is quiet.
#include "BenchSupport.h"
#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "library/gui/MessageBox.h"
#include "transfer/SerialPort.h"
#include "transfer/TransferSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunEventLoopFor(int ms)
{
    QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestEnvironment env;
    PseudoTerminal machine;
    machine.mapToComPort(1);
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    MainWindow window;
    window.show();
    const QDeadlineTimer opening(5000);
    while (!window.session().port().isOpen() && !opening.hasExpired())
        RunEventLoopFor(100);
    RunEventLoopFor(500); // let the start settle

    constexpr int IdleMs = 5000;
    const double before = ProcessCpuSeconds();
    RunEventLoopFor(IdleMs);
    const double share = (ProcessCpuSeconds() - before) / (IdleMs / 1000.0) * 100.0;
    Bench::Figure("idle CPU, port open, nothing happening (% of a core)", share, "ideal", 0, "%", "< 1 %",
                  window.session().port().isOpen() && share < 1.0);
    return 0;
}
