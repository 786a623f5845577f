#include "PseudoTerminal.h"

#include "platform/SettingsKey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slaveName = QString::fromLocal8Bit(name);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
}

void PseudoTerminal::mapComPort(int comNumber, const QString &device)
{
    SettingsKey ports(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Ports"));
    ports.writeText(QStringLiteral("COM%1").arg(comNumber), device);
}

void PseudoTerminal::mapToComPort(int comNumber) const
{
    mapComPort(comNumber, m_slaveName);
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            // The slave side is full: let the program read some.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray result;
    char buffer[4096];
    while (m_master >= 0) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.append(buffer, n);
    }
    return result;
}

QByteArray PseudoTerminal::read(int count, int timeoutMs)
{
    QByteArray result;
    QDeadlineTimer deadline(timeoutMs);
    while (result.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        result.append(readAvailable());
    }
    return result;
}

QByteArray PseudoTerminal::readFor(int ms)
{
    QByteArray result;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        result.append(readAvailable());
    }
    return result;
}

void PseudoTerminal::closeMaster()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_master = m_slave = -1;
}
