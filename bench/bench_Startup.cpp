// Start-up to the first shown main window, offscreen: the whole process, from its start
// (as the kernel records it) to the window being exposed, beside a bare Qt program that
// shows an empty main window the same way. Each is run in a child process several times.
#include "BenchSupport.h"
#include "TestEnvironment.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <ctime>
#include <unistd.h>

namespace {

// Seconds since this process was started.
double SecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    // The fields after the command name (which may hold blanks) start behind the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK);
}

int ShowAndReport(QWidget &window)
{
    window.show();
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            std::printf("%.4f\n", SecondsSinceProcessStart());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll->start(0);
    return QCoreApplication::exec();
}

double BestChildSeconds(const QString &mode)
{
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {mode});
        child.waitForFinished(30000);
        bool ok = false;
        const double seconds = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            best = std::min(best, seconds);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("plain")) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.resize(748, 553);
        return ShowAndReport(window);
    }
    if (mode == QLatin1String("wendrix")) {
        QApplication app(argc, argv);
        TestEnvironment env; // a first start on a clean profile, as on a new machine
        MainWindow window;
        return ShowAndReport(window);
    }
    QCoreApplication app(argc, argv);
    const double ours = BestChildSeconds(QStringLiteral("wendrix"));
    const double plain = BestChildSeconds(QStringLiteral("plain"));
    Bench::Figure("start-up to the shown main window (s)", ours, "bare Qt window", plain, "s", "< 0.5 s",
                  ours < 0.5);
    return 0;
}
