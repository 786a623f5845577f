/*
 * Prints a program file to a TextPrintDevice: each line is decoded as UTF-8 or code page 1252,
 * wrapped to the device's columns and written, with a header line giving page, time and path
 * before each block of PrintBlockLines lines. The device is opened before the file and closed on
 * every path once open, and the first failure is the one returned.
 */
#include "library/ProgramPrinter.h"

#include "library/Cp1252.h"
#include "library/TextHelpers.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

QString printHeaderLine(int block, const QDateTime &now, const QString &path)
{
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(now.time(), QLocale::LongFormat);
    return QStringLiteral("[ Seite:%1] %2 / %3").arg(block).arg(stamp, path);
}

namespace {

PrintResult DeviceFailure(const TextPrintDevice &device)
{
    if (device.failedOnInputOutput())
        return {PrintResult::InputOutputError, device.errorText()};
    return {PrintResult::OtherError, device.errorText()};
}

// Reads one line (ended by Lf, Cr Lf or Cr).
bool ReadLine(QFile &file, QByteArray *line)
{
    // Returns false only when nothing more could be read; an empty line gives true with an empty
    // array. For "a\r\nb" it gives "a", then "b", then false.
    line->clear();
    char c = 0;
    bool any = false;
    while (file.getChar(&c)) {
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            char next = 0;
            // A Cr followed by Lf is taken as one line end, so Cr Lf yields no empty extra line.
            if (file.peek(&next, 1) == 1 && next == '\n')
                file.getChar(&next);
            return true;
        }
        line->append(c);
    }
    return any;
}

// Writes one line, continued over as many printed lines as it needs.
bool WriteWrapped(TextPrintDevice &device, const QString &line)
{
    for (const QString &printed : wrapPrintLine(line, device.columns()))
        if (!device.writeLine(printed))
            return false;
    return true;
}

} // namespace

QStringList wrapPrintLine(const QString &line, int columns)
{
    const qsizetype markLength = PrintContinuationMark.size();
    if (columns <= 0 || line.size() <= columns)
        return {line};
    // A sheet narrower than the mark still makes progress, one character a line.
    const qsizetype rest = std::max<qsizetype>(1, columns - markLength);
    QStringList printed{line.left(columns)};
    for (qsizetype at = columns; at < line.size(); at += rest)
        printed << PrintContinuationMark + line.mid(at, rest);
    return printed;
}

PrintResult printProgramFile(const QString &path, TextPrintDevice &device,
                             const std::function<QDateTime()> &clock)
{
    if (!device.open())
        return DeviceFailure(device);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        device.close();
        return {PrintResult::InputOutputError, file.errorString()};
    }

    // A program in UTF-8 is printed as the editor shows it, not as code page 1252.
    const bool utf8 = isUtf8Text(file.peek(file.size()));
    PrintResult result;
    int count = 0;
    int block = 1;
    QByteArray line;
    while (!file.atEnd()) {
        // A count of 0 puts a header before the first line; clock is asked anew for each page.
        if (count % PrintBlockLines == 0) {
            if (!WriteWrapped(device, printHeaderLine(block, clock(), path))) {
                result = DeviceFailure(device);
                break;
            }
            ++block;
        }
        if (!ReadLine(file, &line)) {
            // ReadLine fails here only on an error, as atEnd was false; without a file error the
            // loop just ends.
            if (file.error() != QFileDevice::NoError)
                result = {PrintResult::InputOutputError, file.errorString()};
            break;
        }
        if (!WriteWrapped(device, utf8 ? QString::fromUtf8(line) : Cp1252::decode(line))) {
            result = DeviceFailure(device);
            break;
        }
        ++count;
    }
    file.close();
    // A failure to close replaces the result only while it still says Printed, so an earlier
    // failure is kept.
    if (!device.close() && result.kind == PrintResult::Printed)
        result = DeviceFailure(device);
    return result;
}
