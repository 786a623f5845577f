/*
 * Tests printProgramFile, which reads a program file and writes it line by line to a
 * TextPrintDevice, starting with a page header and repeating it every 70 lines. It also checks the
 * helpers that printing relies on: wrapPrintLine splits lines wider than the device's columns, and
 * printHeaderLine builds each header. RecordingDevice keeps each written line and can be made to
 * fail on open or at a chosen write. The tests check how open, write and file failures turn into
 * PrintResult kinds, and that the device is closed even after a failure. The last two tests print
 * to a PDF through PrinterTextDevice and read it back with pdftotext, so that tool must be on the
 * PATH.
 */
#include "TestEnvironment.h"
#include "library/ProgramPrinter.h"
#include "library/gui/PrinterTextDevice.h"

#include <QtTest>

namespace {

// Records the printed lines; can fail on the n-th line written.
class RecordingDevice : public TextPrintDevice
{
public:
    // Every line written, headers included, in order; with 70 lines per page, header h lands at
    // index h * 71.
    QStringList lines;
    bool opened = false, closed = false;
    // The check runs before appending, so a value of n lets n lines through and fails the next
    // one; -1 never equals a size, so no write fails.
    int failAtLine = -1;
    // Makes open() fail and also switches errorText() and failedOnInputOutput() to the non-I/O
    // case, which failures() expects to become OtherError carrying "kein Drucker".
    bool failOpenOther = false;
    // Stays 0 unless a test sets it; the "any width" row of wrapping_data shows that 0 columns
    // leaves a line whole.
    int width = 0;
    int columns() const override { return width; }

    bool open() override
    {
        if (failOpenOther)
            return false;
        opened = true;
        return true;
    }
    bool writeLine(const QString &line) override
    {
        // A failing write records nothing, so lines holds exactly the writes that succeeded.
        if (lines.size() == failAtLine)
            return false;
        lines << line;
        return true;
    }
    bool close() override
    {
        // Never fails; closed lets failures() check that the device is closed after a write error
        // and after a missing file.
        closed = true;
        return true;
    }
    QString errorText() const override { return failOpenOther ? "kein Drucker" : "E/A"; }
    bool failedOnInputOutput() const override { return !failOpenOther; }
};

QString WriteLines(const TestEnvironment &env, const QString &name, int count, int length = 5)
{
    QFile f(env.path(name));
    f.open(QIODevice::WriteOnly);
    for (int i = 1; i <= count; ++i)
        f.write(QByteArray::number(i).leftJustified(length, 'x') + "\r\n");
    return f.fileName();
}

// A fixed clock value, so each expected header can be built with printHeaderLine and compared
// exactly.
const QDateTime Moment(QDate(2010, 2, 3), QTime(9, 5, 7));

} // namespace

class TestProgramPrinter : public QObject
{
    Q_OBJECT
private slots:
    // The expected header count is lines / 70 rounded up; an empty file gets none. For example,
    // 141 lines make pages of 70, 70 and 1.
    void headersEvery70Lines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("headers");
        QTest::newRow("empty file") << 0 << 0;
        QTest::newRow("one line") << 1 << 1;
        QTest::newRow("70 lines") << 70 << 1;
        QTest::newRow("71 lines") << 71 << 2;
        QTest::newRow("141 lines") << 141 << 3;
    }
    void headersEvery70Lines()
    {
        QFETCH(int, lines);
        QFETCH(int, headers);
        TestEnvironment env;
        const QString path = WriteLines(env, "p.nc", lines);
        RecordingDevice device;
        const PrintResult result = printProgramFile(path, device, [] { return Moment; });
        QCOMPARE(result.kind, PrintResult::Printed);
        QVERIFY(device.opened && device.closed);
        QCOMPARE(device.lines.size(), lines + headers);
        for (int h = 0; h < headers; ++h)
            QCOMPARE(device.lines.at(h * 71), printHeaderLine(h + 1, Moment, path));
        if (lines > 70)
            QCOMPARE(device.lines.at(72), QStringLiteral("71xxx"));
    }

    // Expected form: "[ Seite:N] " first, then the date in the system locale's short format,
    // ending " / " and the path.
    void headerForm()
    {
        const QString header = printHeaderLine(2, Moment, "/w/O1.nc");
        QVERIFY2(header.startsWith("[ Seite:2] "), qPrintable(header));
        QVERIFY(header.endsWith(" / /w/O1.nc"));
        QVERIFY(header.contains(QLocale::system().toString(Moment.date(), QLocale::ShortFormat)));
    }

    // A line wider than the sheet goes on on the next printed lines, marked; nothing is cut.
    void wrapping_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("printedLines");
        QTest::newRow("fits") << 100 << 100 << 1;
        // The first piece takes columns characters; each later piece starts with
        // PrintContinuationMark and carries fewer characters than columns, so 306 characters need
        // 3 lines on 109 columns but 4 on 80.
        QTest::newRow("one more") << 101 << 100 << 2;
        QTest::newRow("306 on 109") << 306 << 109 << 3;
        QTest::newRow("306 on 80") << 306 << 80 << 4;
        QTest::newRow("any width") << 306 << 0 << 1;
        QTest::newRow("empty") << 0 << 80 << 1;
        // When columns is not larger than the mark, the first piece holds one character and each
        // continuation holds the mark plus one character, so 5 characters give 5 lines.
        QTest::newRow("narrower than the mark") << 5 << 1 << 5;
    }
    void wrapping()
    {
        QFETCH(int, length);
        QFETCH(int, columns);
        QFETCH(int, printedLines);
        QString line;
        // A repeating A to Z pattern, so a lost, doubled or reordered piece changes the joined
        // text.
        for (int i = 0; i < length; ++i)
            line += QChar('A' + i % 26);
        const QStringList printed = wrapPrintLine(line, columns);
        QCOMPARE(printed.size(), printedLines);
        // value(0) gives an empty string if the list is empty, so the compare fails instead of
        // crashing.
        QString joined = printed.value(0);
        for (int i = 1; i < printed.size(); ++i) {
            QVERIFY(printed.at(i).startsWith(PrintContinuationMark));
            joined += printed.at(i).mid(PrintContinuationMark.size());
        }
        QCOMPARE(joined, line);
        for (const QString &piece : printed)
            QVERIFY(columns == 0 || piece.size() <= std::max(columns, int(PrintContinuationMark.size()) + 1));
    }

    void longLinesAreContinued()
    {
        TestEnvironment env;
        QFile f(env.path("long.nc"));
        f.open(QIODevice::WriteOnly);
        // Mixes an LF ending, a CRLF ending and a last line with no ending; with 200 columns the
        // expected output is the header, 200 A, the mark plus 100 A, "next" and "last".
        f.write(QByteArray(300, 'A') + "\nnext\r\nlast");
        f.close();
        RecordingDevice device;
        device.width = 200;
        printProgramFile(f.fileName(), device);
        QCOMPARE(device.lines.size(), 5);
        QCOMPARE(device.lines.at(1), QString(200, 'A'));
        QCOMPARE(device.lines.at(2), PrintContinuationMark + QString(100, 'A'));
        QCOMPARE(device.lines.at(3), QStringLiteral("next"));
        QCOMPARE(device.lines.at(4), QStringLiteral("last"));
    }

    // A program in UTF-8 is printed as the editor shows it; code page 1252 as before.
    void encodingOfTheFile()
    {
        TestEnvironment env;
        // The same line as UTF-8 bytes and as code page 1252 bytes; both must print as the one
        // expected text.
        for (const QByteArray &bytes : {QByteArray("N10 (Pr\xC3\xBC"
                                                   "fma\xC3\x9F)\r\n"),
                                        QByteArray("N10 (Pr\xFC"
                                                   "fma\xDF)\r\n")}) {
            QFile f(env.path("enc.nc"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            RecordingDevice device;
            printProgramFile(f.fileName(), device);
            // Index 0 is the header, so the program's first line is at 1.
            QCOMPARE(device.lines.value(1), QStringLiteral("N10 (Prüfmaß)"));
        }
    }

    void failures()
    {
        TestEnvironment env;
        const QString path = WriteLines(env, "p.nc", 10);
        RecordingDevice failing;
        // The header and two program lines are accepted, and the fourth write fails.
        failing.failAtLine = 3;
        QCOMPARE(printProgramFile(path, failing).kind, PrintResult::InputOutputError);
        QVERIFY(failing.closed);

        RecordingDevice noPrinter;
        noPrinter.failOpenOther = true;
        const PrintResult none = printProgramFile(path, noPrinter);
        QCOMPARE(none.kind, PrintResult::OtherError);
        QCOMPARE(none.message, QStringLiteral("kein Drucker"));

        RecordingDevice missingFile;
        // A missing file reports InputOutputError, and the already opened device is still closed.
        QCOMPARE(printProgramFile(env.path("gone.nc"), missingFile).kind, PrintResult::InputOutputError);
        QVERIFY(missingFile.closed);
    }

    void realPrintToPdf()
    {
        TestEnvironment env;
        // 150 lines of 20 characters fill pages of 70, 70 and 10, so a third header is expected.
        const QString path = WriteLines(env, "p.nc", 150, 20);
        const QString pdf = env.path("out.pdf");
        PrinterTextDevice device(pdf);
        QCOMPARE(printProgramFile(path, device).kind, PrintResult::Printed);
        // The listing as text, through poppler's pdftotext.
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        // Waits up to 30 seconds; a timeout fails the test instead of hanging it.
        QVERIFY(pdftotext.waitForFinished(30000));
        const QStringList text = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n');
        QVERIFY2(text.value(0).trimmed().startsWith("[ Seite:1] "), qPrintable(text.value(0)));
        QVERIFY(text.value(0).trimmed().endsWith(" / " + path));
        QCOMPARE(text.value(1).trimmed(), QStringLiteral("1xxxxxxxxxxxxxxxxxxx"));
        QVERIFY(text.join('\n').contains("[ Seite:3] "));
        QVERIFY(text.join('\n').contains("150xxxxxxxxxxxxxxxxx"));
    }

    // A line of 306 characters printed on A4: every character is in the PDF, in order.
    void longLineWholeInPdf()
    {
        TestEnvironment env;
        QString line;
        for (int i = 0; i < 306; ++i)
            line += QChar(i % 36 < 26 ? 'A' + i % 36 : '0' + i % 36 - 26);
        const QString path = env.path("lang.nc");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(line.toLatin1() + "\r\nN20 M30\r\n");
        f.close();
        const QString pdf = env.path("lang.pdf");
        PrinterTextDevice device(pdf);
        QCOMPARE(printProgramFile(path, device).kind, PrintResult::Printed);
        // Requires the A4 width to be narrower than the line, so the line must wrap, but wider
        // than 40 characters.
        QVERIFY(device.columns() > 40 && device.columns() < 306);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        QStringList text = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n');
        text.removeFirst(); // the header
        QString printed = text.join(QString());
        // Removing the mark and all whitespace joins the wrapped pieces, so the text must be the
        // whole line followed directly by the next program line.
        printed.remove(PrintContinuationMark.trimmed());
        printed.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(printed.startsWith(line + "N20M30"), qPrintable(printed));
    }
};

// QTEST_MAIN sets up a GUI application object, unlike the GUI-less macro the other tests use; the
// PDF tests print through PrinterTextDevice.
QTEST_MAIN(TestProgramPrinter)
#include "tst_ProgramPrinter.moc"
