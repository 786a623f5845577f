/*
 * Draws text lines on a QPainter over a QPrinter, either the default printer or a PDF file. open()
 * sets up the fixed-pitch font, line height and column count; writeLine() advances a vertical
 * position and starts a new page when the next line would not fit; close() ends the painter. Every
 * failure goes through fail(), which records the text and whether it counts as an input/output
 * error.
 */
#include "library/gui/PrinterTextDevice.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

PrinterTextDevice::PrinterTextDevice(const QString &pdfOutputFile) : m_pdfOutputFile(pdfOutputFile) {}

PrinterTextDevice::~PrinterTextDevice()
{
    // Ends a job that close() was never called for.
    if (m_painter)
        m_painter->end();
}

// Returns false so that callers can return its result directly.
bool PrinterTextDevice::fail(const QString &text, bool inputOutput)
{
    m_error = text;
    m_ioFailure = inputOutput;
    return false;
}

bool PrinterTextDevice::open()
{
    // An empty file name means the default printer.
    if (m_pdfOutputFile.isEmpty()) {
        const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
        // A missing default printer is a set-up problem, not an input/output failure.
        if (defaultPrinter.isNull())
            return fail(QStringLiteral("Es ist kein Standarddrucker eingerichtet."), false);
        m_printer = std::make_unique<QPrinter>(defaultPrinter);
    } else {
        m_printer = std::make_unique<QPrinter>();
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfOutputFile);
    }
    m_printer->setDocName(QStringLiteral("Wendrix"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        // Dropping the painter makes a later close() return true and the destructor do nothing.
        m_painter.reset();
        return fail(QStringLiteral("Der Druckauftrag kann nicht gestartet werden."), true);
    }
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setPointSize(9);
    m_painter->setFont(m_font);
    const QFontMetricsF metrics(m_font, m_printer.get());
    m_lineHeight = QFontMetrics(m_font, m_printer.get()).lineSpacing();
    const qreal width = m_printer->pageLayout().paintRectPixels(m_printer->resolution()).width();
    // The widest character decides: a fixed-pitch font is meant to have one width, and a
    // character or two to spare keeps a rounding from cutting the last one.
    const qreal advance = std::max(metrics.horizontalAdvance(QLatin1Char('W')), metrics.maxWidth());
    // For example, a printable width of 4000 pixels at an advance of 40 gives 100, minus one, so
    // 99 columns; never fewer than 1.
    m_columns = std::max(1, int(width / advance) - 1);
    m_y = 0;
    return true;
}

bool PrinterTextDevice::writeLine(const QString &line)
{
    if (!m_painter || !m_painter->isActive())
        return fail(QStringLiteral("Der Drucker ist nicht bereit."), true);
    const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    // The check comes before drawing, so a full page is left before the line instead of cutting it
    // off at the bottom.
    if (m_y + m_lineHeight > page.height()) {
        if (!m_printer->newPage())
            return fail(QStringLiteral("Der Drucker kann keine neue Seite beginnen."), true);
        m_y = 0;
    }
    m_painter->drawText(QRect(0, m_y, page.width(), m_lineHeight), Qt::AlignLeft | Qt::TextSingleLine, line);
    m_y += m_lineHeight;
    return true;
}

bool PrinterTextDevice::close()
{
    if (!m_painter)
        return true;
    const bool ended = m_painter->end();
    // The painter is dropped even when ending fails, so close() is not retried on it.
    m_painter.reset();
    return ended ? true : fail(QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden."), true);
}
