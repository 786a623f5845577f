/*
 * Keeps one process-wide error handler in a function-local static; showApplicationError passes
 * each message to it, or to qWarning while none is set.
 */
#include "library/ApplicationError.h"

#include <QDebug>

namespace {
ApplicationErrorHandler &Handler()
{
    static ApplicationErrorHandler handler;
    return handler;
}
} // namespace

void setApplicationErrorHandler(ApplicationErrorHandler handler)
{
    Handler() = std::move(handler);
}

void showApplicationError(const QString &message)
{
    if (Handler())
        Handler()(message);
    else
        qWarning().noquote() << message;
}
