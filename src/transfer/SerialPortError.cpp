/*
 * Builds the exception so that what() holds the message as UTF-8 and message() keeps the QString.
 */
#include "transfer/SerialPortError.h"

SerialPortError::SerialPortError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}
