#pragma once

#include "library/ProgramPrinter.h"

#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

// The default printer as a text device: lines in a fixed-pitch font, top to bottom, a new
// sheet when one is full; it tells how many characters fit across the sheet, so that longer
// lines are continued rather than cut at the edge. With an output file name the job goes to a PDF file
// instead.
class PrinterTextDevice : public TextPrintDevice
{
public:
    explicit PrinterTextDevice(const QString &pdfOutputFile = QString());
    ~PrinterTextDevice() override;

    bool open() override;
    bool writeLine(const QString &line) override;
    bool close() override;
    QString errorText() const override { return m_error; }
    bool failedOnInputOutput() const override { return m_ioFailure; }
    int columns() const override { return m_columns; }

private:
    bool fail(const QString &text, bool inputOutput);

    QString m_pdfOutputFile;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    int m_lineHeight = 0;
    int m_columns = 0; // characters of the fixed-pitch font across the printable width
    int m_y = 0;
    QString m_error;
    bool m_ioFailure = false;
};
