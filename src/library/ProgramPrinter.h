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
    // How many characters fit on one printed line (after open); 0: any number.
    virtual int columns() const { return 0; }
};

struct PrintResult
{
    enum Kind { Printed, InputOutputError, OtherError };
    Kind kind = Printed;
    QString message; // for OtherError: the text for the general error box
};

// Lines per header block of a printed listing.
inline constexpr int PrintBlockLines = 70;
// The mark at the start of a printed line that continues the line before.
inline const QString PrintContinuationMark = QStringLiteral("» ");

// "[ Seite:" + block + "] " + date and time (short date, long time format) + " / " + path.
QString printHeaderLine(int block, const QDateTime &now, const QString &path);

// A line as printed on a sheet `columns` characters wide (0: any width): the line itself
// when it fits, otherwise its first `columns` characters and the rest on further printed
// lines, each starting with PrintContinuationMark. Nothing is cut.
QStringList wrapPrintLine(const QString &line, int columns);

// Prints the file as it is stored on disk: a header before every 70 lines; a line longer than
// the sheet is wide goes on on the next printed lines (wrapPrintLine), whole. Closes what it
// opened, also after a failure.
PrintResult printProgramFile(const QString &path, TextPrintDevice &device,
                             const std::function<QDateTime()> &clock = &QDateTime::currentDateTime);
