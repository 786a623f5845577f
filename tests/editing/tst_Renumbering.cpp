/*
 * Tests the renumbering of N-words in CNC program text through renumberProgram on raw bytes,
 * renumberDocument on an editor TextDocument, and renumberFile on a path or on an open source
 * device. Each program row must give the same text from the byte path and the document path. The
 * document change must also be a single undo step that takes the lines back to how they were. The
 * file tests check that a good file is rewritten with Cr Lf line ends, and that a missing file is
 * reported and not created. A read that fails part-way must leave the stored file unchanged.
 */
#include "TestEnvironment.h"
#include "editing/ProgramFile.h"
#include "editing/Renumbering.h"
#include "editing/TextDocument.h"

#include <QtTest>

// Registers RenumberLayout so it can be used as a QTest data column.
Q_DECLARE_METATYPE(RenumberLayout)

namespace {

// A source that hands out the start of a program and then fails, as a disk with a bad
// sector does part-way through a file.
class FailingSource : public QIODevice
{
public:
    FailingSource(QByteArray data, qint64 failAt) : m_data(std::move(data)), m_failAt(failAt)
    {
        // Opened at construction, so renumberFile gets a device that is already readable.
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        if (m_pos >= m_failAt) {
            setErrorString(QStringLiteral("Eingabe-/Ausgabefehler"));
            return -1;
        }
        // n is bounded by the request, the bytes left before the failure point, and the bytes left
        // in the data. With failAt 12, reads deliver at most 12 bytes in all, and the next read
        // returns -1.
        const qint64 n = std::min({max, m_failAt - m_pos, qint64(m_data.size()) - m_pos});
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // As a sequential device the source has no size to look up beforehand, so the reader meets the
    // error only while reading.
    bool isSequential() const override { return true; }

private:
    QByteArray m_data;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

} // namespace

class TestRenumbering : public QObject
{
    Q_OBJECT
private slots:
    void program_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<RenumberLayout>("layout");
        QTest::addColumn<QByteArray>("after");
        // The rows show the default layout: start 10, step 10, width 4, zero fill, one blank after
        // the number.
        const RenumberLayout defaults;
        // Only lines that start with an upper-case N, after leading blanks are trimmed, are
        // renumbered; the lower-case n9 line and the comment stay as they are. Every line ends in
        // Cr Lf and the empty line stays empty.
        QTest::newRow("defaults")
            << QByteArray("%\r\nN5 G0 X0\r\n  N7   G1 X5  \r\n(KOMMENTAR)\r\nn9 G1\r\n\r\nN20 M30\r\n")
            << defaults
            << QByteArray("%\r\nN0010 G0 X0\r\nN0020 G1 X5\r\n(KOMMENTAR)\r\nn9 G1\r\n\r\nN0030 M30\r\n");
        // Layout fields in order: start, step, width, zero fill, blanks after the number.
        QTest::newRow("no zero fill")
            << QByteArray("N5 G0\nN7 G1\nN20 M30\n") << RenumberLayout{10, 10, 4, false, 1}
            << QByteArray("N10 G0\r\nN20 G1\r\nN30 M30\r\n");
        QTest::newRow("three blanks") << QByteArray("N5 G0 X0") << RenumberLayout{10, 10, 4, true, 3}
                                      << QByteArray("N0010   G0 X0\r\n");
        QTest::newRow("blanks capped at ten")
            << QByteArray("N5 G0") << RenumberLayout{1, 1, 1, true, 25} << QByteArray("N1          G0\r\n");
        QTest::newRow("no blanks") << QByteArray("N5 G0") << RenumberLayout{1, 1, 1, true, 0}
                                   << QByteArray("N1G0\r\n");
        // The numbers 5, 110 and 215 keep only their last two digits at width 2, which gives 05,
        // 10 and 15. Lone Cr line ends become Cr Lf.
        QTest::newRow("last digits only")
            << QByteArray("N1 A\rN2 B\rN3 C\r") << RenumberLayout{5, 105, 2, true, 1}
            << QByteArray("N05 A\r\nN10 B\r\nN15 C\r\n");
        // Numbers run on beyond the int range of the settings; zero fill keeps their last
        // digits instead of wrapping to a negative number.
        QTest::newRow("zero fill beyond the int range")
            << QByteArray("N1\r\nN2") << RenumberLayout{2147483647, 2147483647, 4, true, 1}
            << QByteArray("N3647 \r\nN7294 \r\n");
        QTest::newRow("blank-only line becomes empty")
            << QByteArray("   \t \r\nG0\r\n") << defaults << QByteArray("\r\nG0\r\n");
        QTest::newRow("no N-lines: trimmed, Cr Lf")
            << QByteArray(" %\n G0 X1 \r(A)") << defaults << QByteArray("%\r\nG0 X1\r\n(A)\r\n");
        QTest::newRow("compact block keeps its words")
            << QByteArray("N10G1X5\r\nN0010\r\nN7\tG1\r\n") << defaults
            << QByteArray("N0010 G1X5\r\nN0020 \r\nN0030 G1\r\n");
        // The old N-word ends behind its digits, whatever follows: no word of the block is lost.
        QTest::newRow("compact word behind the number")
            << QByteArray("N10G1 X5\r\n") << defaults << QByteArray("N0010 G1 X5\r\n");
        QTest::newRow("tab behind the number") << QByteArray("N10\tG1\r\nN20\t\t G2 X1\r\n") << defaults
                                               << QByteArray("N0010 G1\r\nN0020 G2 X1\r\n");
        QTest::newRow("compact block of several words")
            << QByteArray("N10X5Y2\r\nN20G1X5Y2F100 M3\r\n") << defaults
            << QByteArray("N0010 X5Y2\r\nN0020 G1X5Y2F100 M3\r\n");
        // A bare N still counts as a line number: it gets the next number, and whatever followed
        // it stays.
        QTest::newRow("N without digits keeps what follows")
            << QByteArray("NX5 Y2\r\nN\r\nN.5 G1\r\n") << defaults
            << QByteArray("N0010 X5 Y2\r\nN0020 \r\nN0030 .5 G1\r\n");
        // Only an N at the start of a line counts. An N in a comment, an N later in the block, and
        // a lower-case n are left alone, so the fourth line is the first renumbered one and gets
        // 0010.
        QTest::newRow("comment and lines without N")
            << QByteArray("(N10 G1 KOMMENTAR)\r\nG0 X0 N5\r\nn10G1\r\nN20 G1 (N30)\r\n") << defaults
            << QByteArray("(N10 G1 KOMMENTAR)\r\nG0 X0 N5\r\nn10G1\r\nN0010 G1 (N30)\r\n");
        QTest::newRow("compact, no blanks after the number")
            << QByteArray("N10G1X5\r\nN20 G2\r\n") << RenumberLayout{1, 1, 2, true, 0}
            << QByteArray("N01G1X5\r\nN02G2\r\n");
        // A program that is already numbered is renumbered to the new width: 0010 becomes 001.
        QTest::newRow("template") << QByteArray("%\r\nN0010 \r\nN0020 M30\r\n")
                                  << RenumberLayout{1, 1, 3, true, 1}
                                  << QByteArray("%\r\nN001 \r\nN002 M30\r\n");
        QTest::newRow("empty file") << QByteArray() << defaults << QByteArray();
        QTest::newRow("empty lines kept") << QByteArray("\r\n\n\r") << defaults << QByteArray("\r\n\r\n\r\n");
        QTest::newRow("code page bytes pass")
            << QByteArray("N1 (\xC4\xD6\xDC\x80)") << defaults << QByteArray("N0010 (\xC4\xD6\xDC\x80)\r\n");
    }
    void program()
    {
        QFETCH(QByteArray, before);
        QFETCH(RenumberLayout, layout);
        QFETCH(QByteArray, after);
        QCOMPARE(renumberProgram(before, layout), after);

        // The same in the editor's text, as one step that Undo takes back whole.
        std::vector<QString> lines;
        QString error;
        QVERIFY(ProgramFile::splitLines(before, QStringLiteral("P"), lines, &error));
        TextDocument document;
        document.setLines(lines);
        // As the editor writes the text: Cr Lf after each line, no empty last line.
        const auto stored = [&document] {
            QByteArray bytes;
            for (int l = 0; l < document.lineCount(); ++l)
                if (l + 1 < document.lineCount() || document.lineLength(l) > 0)
                    bytes += document.lineBytes(l).toByteArray() + "\r\n";
            return bytes;
        };
        // Where the document's text already equals the expected bytes, as in the empty-file row,
        // renumberDocument must report no change and leave no undo step.
        const bool changes = stored() != after;
        QCOMPARE(renumberDocument(document, layout), changes);
        QCOMPARE(stored(), after);
        QCOMPARE(document.canUndo(), changes);
        // One undo must take back the whole renumbering, leaving each line as splitLines produced
        // it.
        document.undo();
        QVERIFY(!document.canUndo());
        for (int l = 0; l < document.lineCount(); ++l)
            QCOMPARE(document.line(l), lines.at(size_t(l)));
    }

    void fileIsRewrittenOrLeftAlone()
    {
        TestEnvironment env;
        const QString path = env.path("O1000.nc");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%\nN5 G0\n");
        f.close();
        QString error;
        QVERIFY(renumberFile(path, RenumberLayout(), &error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%\r\nN0010 G0\r\n"));
        f.close();

        // The error for a path that does not exist names that file, and the failed attempt must
        // not create it.
        QVERIFY(!renumberFile(env.path("missing.nc"), RenumberLayout(), &error));
        QVERIFY(error.contains("missing.nc"));
        QVERIFY(!QFile::exists(env.path("missing.nc")));
    }

    // A read that fails part-way must not write the start of the program over the whole.
    void readErrorPartWayWritesNothing()
    {
        TestEnvironment env;
        const QString path = env.path("O2000.nc");
        const QByteArray stored("%\r\nN5 G0 X0\r\nN7 G1 X5\r\nN9 M30\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stored);
        f.close();

        // The source fails after 12 bytes, partway through the second line of the 31-byte program.
        FailingSource source(stored, 12);
        QString error;
        // This overload reads from the source but writes to path. The error names the file and
        // says that it could not be read, and the bytes stored at path must still be the original
        // ones.
        QVERIFY(!renumberFile(source, path, RenumberLayout(), &error));
        QVERIFY(error.contains("O2000.nc"));
        QVERIFY(error.contains("gelesen"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), stored);
    }
};

QTEST_GUILESS_MAIN(TestRenumbering)
#include "tst_Renumbering.moc"
