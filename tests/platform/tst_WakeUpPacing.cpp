// An event loop under a line that sends a byte every millisecond: with pacing,
// it wakes at most once per rest, and every byte still arrives.

#include "PseudoTerminal.h"
#include "platform/WakeUpPacing.h"

#include <QSocketNotifier>
#include <QtTest>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

class TestWakeUpPacing : public QObject
{
    Q_OBJECT

    // Reads a byte-a-millisecond line for 400 ms; how often the reader woke, and what it got.
    static std::pair<int, QByteArray> readTrickle()
    {
        PseudoTerminal line;
        const int fd = ::open(line.slaveName().toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        int wakes = 0;
        QByteArray got;
        QEventLoop loop; // waits as the service's loop does
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            ++wakes;
            char buffer[256];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                got.append(buffer, n);
            if (got.size() >= 400)
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        std::thread writer([&line] {
            for (int i = 0; i < 400; ++i) {
                line.write(QByteArray(1, char('a' + i % 26)));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        loop.exec();
        writer.join();
        ::close(fd);
        return {wakes, got};
    }

private slots:
    void oneWakeUpPerRest()
    {
        const auto [unpacedWakes, unpaced] = readTrickle();
        WakeUpPacing pacing(20);
        const auto [pacedWakes, paced] = readTrickle();
        QCOMPARE(paced, unpaced); // nothing lost, nothing out of order
        // 400 ms at one wake-up per 20 ms at most: 20, with room for a slow machine.
        QVERIFY2(pacedWakes <= 30, qPrintable(QString::number(pacedWakes)));
        QVERIFY2(unpacedWakes > pacedWakes, qPrintable(QString::number(unpacedWakes)));
    }
};

QTEST_GUILESS_MAIN(TestWakeUpPacing)
#include "tst_WakeUpPacing.moc"
