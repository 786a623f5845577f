#include "library/ApplicationError.h"

#include <QDebug>

namespace {
ApplicationErrorHandler &Handler()
{
    static ApplicationErrorHandler handler;
    return handler;
}
} // namespace

void SetApplicationErrorHandler(ApplicationErrorHandler handler)
{
    Handler() = std::move(handler);
}

void ShowApplicationError(const QString &message)
{
    if (Handler())
        Handler()(message);
    else
        qWarning().noquote() << message;
}
