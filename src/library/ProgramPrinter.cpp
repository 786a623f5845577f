#include "library/ProgramPrinter.h"

#include "library/Cp1252.h"

#include <QFile>
#include <QLocale>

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

// Reads one line (ended by Lf, Cr Lf or Cr) and keeps at most its first `limit` bytes.
bool ReadLine(QFile &file, QByteArray *line, qsizetype limit)
{
    line->clear();
    char c = 0;
    bool any = false;
    while (file.getChar(&c)) {
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n')
                file.getChar(&next);
            return true;
        }
        if (line->size() < limit)
            line->append(c);
    }
    return any;
}

} // namespace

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

    PrintResult result;
    int count = 0;
    int block = 1;
    QByteArray line;
    while (!file.atEnd()) {
        if (count % PrintBlockLines == 0) {
            if (!device.writeLine(printHeaderLine(block, clock(), path))) {
                result = DeviceFailure(device);
                break;
            }
            ++block;
        }
        if (!ReadLine(file, &line, PrintLineLimit)) {
            if (file.error() != QFileDevice::NoError)
                result = {PrintResult::InputOutputError, file.errorString()};
            break;
        }
        if (!device.writeLine(Cp1252::decode(line))) {
            result = DeviceFailure(device);
            break;
        }
        ++count;
    }
    file.close();
    if (!device.close() && result.kind == PrintResult::Printed)
        result = DeviceFailure(device);
    return result;
}
