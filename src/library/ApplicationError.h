#pragma once

#include <QString>

#include <functional>

// The application's standard error report: an error that no handler catches (a failed
// write to the disk, a store read that failed) is shown to the user, who can then go on.
// The main window installs a message box; tests install a recorder.
using ApplicationErrorHandler = std::function<void(const QString &message)>;

void setApplicationErrorHandler(ApplicationErrorHandler handler);
void showApplicationError(const QString &message);
