#include "platform/ShutdownSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <QMetaObject>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

ShutdownSignals *Instance = nullptr;

#ifdef Q_OS_WIN

// Runs in a thread of the system's: the close runs on the main thread, and the handler
// returns only when it is done, since the process ends when it returns.
BOOL WINAPI ConsoleControlHandler(DWORD type)
{
    if (!Instance || (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT &&
                      type != CTRL_LOGOFF_EVENT && type != CTRL_SHUTDOWN_EVENT))
        return FALSE;
    const QString reason = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT
                               ? QStringLiteral("Programm beendet (Strg+C)")
                               : QStringLiteral("Sitzung beendet");
    QMetaObject::invokeMethod(
        Instance, [reason] { emit Instance->shutdownRequested(reason); }, Qt::BlockingQueuedConnection);
    return TRUE;
}

#else

int SignalPipe[2] = {-1, -1};
constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: one byte into the pipe, nothing else.
void SignalHandler(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

QString SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QString::number(signal);
    }
}

#endif

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT(!Instance);
    Instance = this;
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
#else
    if (::pipe(SignalPipe) != 0)
        return; // the signals keep their default action
    for (const int fd : SignalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readSignals);
    struct sigaction action = {};
    action.sa_handler = SignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals)
        ::sigaction(signal, &action, nullptr);
#endif
}

ShutdownSignals::~ShutdownSignals()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(ConsoleControlHandler, FALSE);
#else
    if (m_notifier) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (const int signal : HandledSignals)
            ::sigaction(signal, &action, nullptr);
        delete m_notifier;
        ::close(SignalPipe[0]);
        ::close(SignalPipe[1]);
        SignalPipe[0] = SignalPipe[1] = -1;
    }
#endif
    Instance = nullptr;
}

void ShutdownSignals::readSignals()
{
#ifndef Q_OS_WIN
    char bytes[16];
    ssize_t count;
    while ((count = ::read(SignalPipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            emit shutdownRequested(QStringLiteral("Programm beendet (%1)").arg(SignalName(bytes[i])));
#endif
}
