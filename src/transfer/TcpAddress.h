#pragma once

#include <QString>

#include <optional>

// The address of a serial device server on the network, as a port setting names it:
// "tcp://host:port" (a raw TCP connection to the server in TCP-server mode). The host may be
// a name, an IPv4 address or an IPv6 address in brackets ("tcp://[::1]:4001").
class TcpAddress
{
public:
    // True when `device` names a device server rather than a serial device, well formed or not.
    static bool isTcpDevice(const QString &device);
    // The address in `device`; nothing when it is no well-formed tcp:// name.
    static std::optional<TcpAddress> parse(const QString &device);

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // "host:port" as the operator reads it ("[::1]:4001" for an IPv6 address).
    QString text() const;

private:
    QString m_host;
    quint16 m_port = 0;
};
