#pragma once

#include <QString>

#include <stdexcept>

// The serial component's error: an operation that cannot be done (opening fails, writing
// more than fits, reading an empty buffer, any data operation on a closed port). Event
// handlers that call such operations catch it; message() is the German text for the user.
class SerialPortError : public std::runtime_error
{
public:
    explicit SerialPortError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};
