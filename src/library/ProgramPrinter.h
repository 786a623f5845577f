#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// A printer seen as a text device: lines are written one after the other; the device starts
// a new sheet when one is full and ends the job when closed.
class TextPrintDevice
{
public:
    virtual ~TextPrintDevice() = default;
    // Starts the print job. False with errorText() set on failure.
    virtual bool open() = 0;
    virtual bool writeLine(const QString &line) = 0;
    virtual bool close() = 0;
    virtual QString errorText() const = 0;
    // True when the failure was an input/output error of the device (as opposed to, say,
    // no printer being installed).
    virtual bool failedOnInputOutput() const = 0;
};

struct PrintResult
{
    enum Kind { Printed, InputOutputError, OtherError };
    Kind kind = Printed;
    QString message; // for OtherError: the text for the general error box
};

// Lines per header block of a printed listing, and the longest line printed.
inline constexpr int PrintBlockLines = 70;
inline constexpr int PrintLineLimit = 255;

// "[ Seite:" + block + "] " + date and time (short date, long time format) + " / " + path.
QString printHeaderLine(int block, const QDateTime &now, const QString &path);

// Prints the file as it is stored on disk: a header before every 70 lines, each line cut to
// its first 255 characters. Closes what it opened, also after a failure.
PrintResult printProgramFile(const QString &path, TextPrintDevice &device,
                             const std::function<QDateTime()> &clock = &QDateTime::currentDateTime);
