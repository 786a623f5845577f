#include "transfer/TcpAddress.h"

#include <QUrl>

bool TcpAddress::isTcpDevice(const QString &device)
{
    return device.trimmed().startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

std::optional<TcpAddress> TcpAddress::parse(const QString &device)
{
    if (!isTcpDevice(device))
        return std::nullopt;
    const QUrl url(device.trimmed(), QUrl::StrictMode);
    const int port = url.port();
    if (!url.isValid() || url.host().isEmpty() || port < 1 || port > 65535 || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    TcpAddress address;
    address.m_host = url.host();
    address.m_port = quint16(port);
    return address;
}

QString TcpAddress::text() const
{
    const QString host = m_host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(m_host) : m_host;
    return QStringLiteral("%1:%2").arg(host).arg(m_port);
}
