/*
 * Checks how ProgramFile reads, splits and writes NC program files in a temporary folder. It
 * covers line ends, byte round trips through code page 1252, UTF-8 detection and write-back of
 * unedited lines, and the size and line-length limits with their German messages. It also covers
 * backup naming, the backup rule, and the template for a new program. The helpers write raw bytes,
 * read them back, and build a TextDocument via splitLines, so every case compares both the lines
 * the document holds and the exact bytes saved.
 */
#include "editing/ProgramFile.h"
#include "editing/TextDocument.h"
#include "library/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFile : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole object; cases that need a fresh folder create their own.
    QTemporaryDir m_dir;

    // Writes the bytes exactly as given, with no line-end conversion, so each case controls the
    // file's content byte for byte.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Builds a document from bytes the way a read splits them; the second argument is only the
    // name handed to splitLines. A failed split ends the whole run through qFatal instead of
    // failing one row.
    static TextDocument documentOf(const QByteArray &bytes)
    {
        std::vector<QString> lines;
        QString error;
        if (!ProgramFile::splitLines(bytes, QStringLiteral("x"), lines, &error))
            qFatal("split failed: %s", qPrintable(error));
        TextDocument document;
        document.setLines(std::move(lines));
        return document;
    }

private slots:
    // Each row holds the raw file bytes, the lines the document holds, and the bytes written back.
    // CR LF, LF and a lone CR each end a line, and every save writes CR LF. A final line end
    // leaves an empty last line that the save does not turn into another CR LF: "%\nN10\n" reads
    // as %, N10, "" and saves as "%\r\nN10\r\n".
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("cr lf") << QByteArray("%\r\nN10 M30\r\n") << QStringList{"%", "N10 M30", ""}
                               << QByteArray("%\r\nN10 M30\r\n");
        QTest::newRow("lf") << QByteArray("%\nN10\n") << QStringList{"%", "N10", ""}
                            << QByteArray("%\r\nN10\r\n");
        QTest::newRow("cr") << QByteArray("%\rN10\r") << QStringList{"%", "N10", ""}
                            << QByteArray("%\r\nN10\r\n");
        QTest::newRow("mixed") << QByteArray("A\r\nB\nC\rD") << QStringList{"A", "B", "C", "D"}
                               << QByteArray("A\r\nB\r\nC\r\nD\r\n");
        // CR followed by CR LF counts as two line ends, which leaves an empty line between A and
        // B.
        QTest::newRow("cr cr lf is an empty line")
            << QByteArray("A\r\r\nB") << QStringList{"A", "", "B"} << QByteArray("A\r\n\r\nB\r\n");
        QTest::newRow("blank lines at the end are kept but one")
            << QByteArray("A\r\n\r\n") << QStringList{"A", "", ""} << QByteArray("A\r\n\r\n");
        // An empty file reads as one empty line and saves as zero bytes. A last line without an
        // end gets CR LF on saving, as the mixed row shows for D.
        QTest::newRow("empty file") << QByteArray() << QStringList{""} << QByteArray();
        // The explicit sizes 6 and 8 keep the NUL inside the byte arrays; NUL and tab pass through
        // as ordinary characters.
        QTest::newRow("nul and tab stay")
            << QByteArray("N1\tX\0Y", 6) << QStringList{QStringLiteral("N1\tX") + QChar(0) + "Y"}
            << QByteArray("N1\tX\0Y\r\n", 8);
    }

    void lineEnds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, saved);
        const TextDocument document = documentOf(file);
        QStringList got;
        for (int i = 0; i < document.lineCount(); ++i)
            got << document.line(i);
        QCOMPARE(got, lines);
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("out.nc"));
        // The false disables the backup, so "BAK", the backup extension, has no effect here.
        QVERIFY2(ProgramFile::write(path, document, false, QStringLiteral("BAK"), &error), qPrintable(error));
        QCOMPARE(read(path), saved);
    }

    // All 254 byte values other than CR and LF go into one line. The line must decode as
    // Cp1252::decode gives and be written back byte for byte, so no value is lost or remapped.
    // Bytes 0x80 to 0xFF in ascending order are not well-formed UTF-8, so this takes the code-page
    // path.
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            if (i != '\r' && i != '\n')
                all += char(i);
        const QString path = write(QStringLiteral("bytes.nc"), all + "\r\n");
        std::vector<QString> lines;
        QString error;
        QVERIFY(ProgramFile::read(path, lines, &error));
        QCOMPARE(lines.front(), Cp1252::decode(all));
        TextDocument document;
        document.setLines(std::move(lines));
        QVERIFY(ProgramFile::write(path, document, false, QStringLiteral("BAK"), &error));
        QCOMPARE(read(path), all + "\r\n");
    }

    // The QStringList overload encodes in code page 1252. The first two characters map to the
    // single bytes shown, and the third has no byte there, so it is written as '?'.
    void charactersOutsideTheCodePageBecomeQuestionMarks()
    {
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("q.nc"));
        QVERIFY(ProgramFile::write(path, QStringList{QStringLiteral("Ä€ł")}, &error));
        QCOMPARE(read(path), QByteArray("\xC4\x80?\r\n"));
    }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("line too long")
            << QByteArray("N1\r\n") + QByteArray(TextDocument::MaxLineLength + 1, 'X')
            << QStringLiteral("Zeile 2 der Datei");
        QTest::newRow("longest line allowed") << QByteArray(TextDocument::MaxLineLength, 'X') << QString();
    }

    void limits()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        std::vector<QString> lines;
        QString error;
        const bool ok = ProgramFile::read(write(QStringLiteral("limit.nc"), file), lines, &error);
        QCOMPARE(ok, message.isEmpty());
        // An empty expected message is contained in any text, so a row that succeeds passes this
        // check whatever error holds. A refused row must also say "zu lang".
        QVERIFY2(error.contains(message) && (ok || error.contains("zu lang")), qPrintable(error));
    }

    // resize makes a file one byte over ProgramFile::MaxFileBytes without writing data. The read
    // must refuse it with a message naming the 512 MB limit, and the document passed in keeps its
    // old line N10: a refused read does not touch it.
    void fileAbove512MegabytesIsAGermanError()
    {
        const QString path = m_dir.filePath(QStringLiteral("riesig.nc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(ProgramFile::MaxFileBytes + 1)); // sparse: takes no disk space
        file.close();
        TextDocument document;
        document.setLines({QStringLiteral("N10")});
        QString error;
        QVERIFY(!ProgramFile::read(path, document, &error));
        QVERIFY2(error.contains(QStringLiteral("zu groß für den Editor")) &&
                     error.contains(QStringLiteral("512 MB")),
                 qPrintable(error));
        QCOMPARE(document.line(0), QStringLiteral("N10")); // left as it was
    }

    // A path that does not exist makes read return false with a message that starts "Die Datei"
    // and says the file cannot be read.
    void missingFileIsAGermanError()
    {
        std::vector<QString> lines;
        QString error;
        QVERIFY(!ProgramFile::read(m_dir.filePath(QStringLiteral("fehlt.nc")), lines, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Die Datei")) && error.contains("kann nicht gelesen werden"),
                 qPrintable(error));
    }

    // backupFileName replaces only the text after the last dot of the file name with the given
    // extension, or appends one when the name has none. A dot in a folder name (a.d) is not taken
    // as an extension.
    void backupName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("backup");
        QTest::newRow("extension replaced") << "/a/P1.nc"
                                            << "/a/P1.BAK";
        QTest::newRow("last extension only") << "/a/P1.x.nc"
                                             << "/a/P1.x.BAK";
        QTest::newRow("no extension") << "/a.d/P1"
                                      << "/a.d/P1.BAK";
    }

    void backupName()
    {
        QFETCH(QString, path);
        QFETCH(QString, backup);
        QCOMPARE(ProgramFile::backupFileName(path, QStringLiteral("BAK")), backup);
    }

    // The four combinations of the backup switch and an existing backup. With backups off, an old
    // backup stays untouched. With them on, the backup holds the file's previous content "old",
    // replacing "older" when one existed.
    void backupRule_data()
    {
        QTest::addColumn<bool>("makeBackup");
        QTest::addColumn<bool>("oldBackup");
        QTest::addColumn<QByteArray>("backupAfter"); // empty: no backup file
        QTest::newRow("off") << false << false << QByteArray();
        QTest::newRow("off keeps an old backup") << false << true << QByteArray("older\r\n");
        QTest::newRow("on") << true << false << QByteArray("old\r\n");
        QTest::newRow("on replaces an old backup") << true << true << QByteArray("old\r\n");
    }

    // Each row gets its own temporary folder holding P1.nc with "old" and, depending on the row,
    // P1.BAK with "older". Then "new" is written, and the check covers the file and whether the
    // backup exists and what it holds.
    void backupRule()
    {
        QFETCH(bool, makeBackup);
        QFETCH(bool, oldBackup);
        QFETCH(QByteArray, backupAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("P1.nc"));
        const QString backup = dir.filePath(QStringLiteral("P1.BAK"));
        QFile::remove(backup);
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("old\r\n");
        }
        if (oldBackup) {
            QFile f(backup);
            f.open(QIODevice::WriteOnly);
            f.write("older\r\n");
        }
        QString error;
        QVERIFY(ProgramFile::write(path, documentOf("new\r\n"), makeBackup, QStringLiteral("BAK"), &error));
        QCOMPARE(read(path), QByteArray("new\r\n"));
        QCOMPARE(QFile::exists(backup), !backupAfter.isEmpty());
        if (!backupAfter.isEmpty())
            QCOMPARE(read(backup), backupAfter);
    }

    // The write must fail with "kann nicht geschrieben werden" even with a backup requested, and
    // the folder that holds the name is still a folder afterwards.
    void failedWriteKeepsTheOldFile()
    {
        // A folder in place of the file: the write cannot be completed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("P1.nc"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("P1.nc")));
        QString error;
        QVERIFY(!ProgramFile::write(path, documentOf("new\r\n"), true, QStringLiteral("BAK"), &error));
        QVERIFY2(error.contains(QStringLiteral("kann nicht geschrieben werden")), qPrintable(error));
        QVERIFY(QFileInfo(path).isDir());
    }

    // A program in UTF-8 (a CAM system, a Linux editor) is shown decoded and written back in
    // UTF-8, lines not edited with their own bytes; anything else is code page 1252 as ever.
    void encodingOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("shown");      // the second line as the editor shows it
        QTest::addColumn<QByteArray>("written"); // after "X" was typed at the start of the third line
        QTest::newRow("UTF-8 umlauts and sharp s")
            << QByteArray("%\r\nN10 (\xC3\x84USSERE)\r\nN20 (Pr\xC3\xBC"
                          "fma\xC3\x9F)\r\n")
            << true << QStringLiteral("N10 (ÄUSSERE)")
            << QByteArray("%\r\nN10 (\xC3\x84USSERE)\r\nXN20 (Pr\xC3\xBC"
                          "fma\xC3\x9F)\r\n");
        QTest::newRow("UTF-8 with a character code page 1252 lacks, in a line not edited")
            << QByteArray("%\r\nN10 (\xE2\x86\x92 \xC3\x84)\r\nN20\r\n") << true
            << QStringLiteral("N10 (? Ä)") << QByteArray("%\r\nN10 (\xE2\x86\x92 \xC3\x84)\r\nXN20\r\n");
        QTest::newRow("UTF-8 with Lf and a byte order mark")
            << QByteArray("\xEF\xBB\xBF%\nN10 (\xC3\x84)\nN20\n") << true << QStringLiteral("N10 (Ä)")
            << QByteArray("%\r\nN10 (\xC3\x84)\r\nXN20\r\n");
        QTest::newRow("code page 1252")
            << QByteArray("%\r\nN10 (\xC4USSERE)\r\nN20\r\n") << false << QStringLiteral("N10 (ÄUSSERE)")
            << QByteArray("%\r\nN10 (\xC4USSERE)\r\nXN20\r\n");
        QTest::newRow("ASCII only") << QByteArray("%\r\nN10 G0\r\nN20\r\n") << false
                                    << QStringLiteral("N10 G0") << QByteArray("%\r\nN10 G0\r\nXN20\r\n");
        QTest::newRow("broken UTF-8 is code page 1252")
            << QByteArray("%\r\nN10 (\xC3\x84 \xC3)\r\nN20\r\n") << false << QStringLiteral("N10 (Ã„ Ã)")
            << QByteArray("%\r\nN10 (\xC3\x84 \xC3)\r\nXN20\r\n");
    }
    void encodingOfTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, utf8);
        QFETCH(QString, shown);
        QFETCH(QByteArray, written);
        const QString path = write(QStringLiteral("enc.nc"), file);
        TextDocument document;
        QString error;
        QVERIFY(ProgramFile::read(path, document, &error));
        QCOMPARE(document.fileEncoding() == TextDocument::FileEncoding::Utf8, utf8);
        QCOMPARE(document.line(1), shown);
        // Caret {2, 0} is line index 2, column 0: the start of the third line, the only line this
        // edit changes.
        document.setCaret({2, 0});
        QVERIFY(document.insertText(QStringLiteral("X")));
        QVERIFY(ProgramFile::write(path, document, false, QString(), &error));
        QCOMPARE(read(path), written);
    }

    // Lines moved by an edit above them stay the file's; an edited line and an inserted one
    // are written in UTF-8 from their text.
    void utf8LinesAfterEdits()
    {
        // The lines hold UTF-8 text, and line B holds a character that code page 1252 lacks. After
        // the insert, the lines moved down still write with their file bytes, and the new line is
        // encoded from its text. Undo then brings the file back to its original bytes.
        const QString path = write(QStringLiteral("moved.nc"), "A\xC3\x9F\r\nB\xE2\x86\x92\r\nC\r\n");
        TextDocument document;
        QString error;
        QVERIFY(ProgramFile::read(path, document, &error));
        document.setCaret({0, 2});
        QVERIFY(document.insertText(QStringLiteral("\nNEU Ö"))); // a new line after the first
        QVERIFY(ProgramFile::write(path, document, false, QString(), &error));
        QCOMPARE(read(path), QByteArray("A\xC3\x9F\r\nNEU \xC3\x96\r\nB\xE2\x86\x92\r\nC\r\n"));
        document.undo();
        QVERIFY(ProgramFile::write(path, document, false, QString(), &error));
        QCOMPARE(read(path), QByteArray("A\xC3\x9F\r\nB\xE2\x86\x92\r\nC\r\n"));
    }

    // newProgramTemplate gives three lines, each ended by CR LF; the second keeps a trailing blank
    // after N0010.
    void templateIsThreeLines()
    {
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("neu.nc"));
        QVERIFY(ProgramFile::write(path, ProgramFile::newProgramTemplate(), &error));
        QCOMPARE(read(path), QByteArray("%\r\nN0010 \r\nN0020 M30\r\n"));
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication; these cases need no widgets.
QTEST_GUILESS_MAIN(TestProgramFile)
#include "tst_ProgramFile.moc"
