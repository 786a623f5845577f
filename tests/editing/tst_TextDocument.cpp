#include "editing/TextDocument.h"

#include <QRandomGenerator>
#include <QTest>

// The document keeps an opened file's bytes as one block and gives edited lines bytes of
// their own: edits, undo and redo must give the same text as a plain string edited alike,
// and the bytes of code page 1252 must come back unchanged.
class TestTextDocument : public QObject
{
    Q_OBJECT

    static QString all(const TextDocument &document)
    {
        return document.textInRange({}, document.endPosition());
    }

private slots:
    void randomEditsMatchAPlainString()
    {
        QRandomGenerator random(1717);
        const QByteArray file = "%\r\nO1000 (TEIL)\r\nN10 G0 X0\r\n\r\nN20 M30\r\n";
        TextDocument document;
        document.setContent(file, {{0, 1}, {3, 12}, {17, 9}, {28, 0}, {30, 7}, {39, 0}});
        QStringList lines = {"%", "O1000 (TEIL)", "N10 G0 X0", "", "N20 M30", ""};
        QCOMPARE(all(document), lines.join('\n'));
        const QString pieces[] = {QString(),
                                  QStringLiteral("X"),
                                  QStringLiteral("ÄÖ€"),
                                  QStringLiteral("\n"),
                                  QStringLiteral("A\nB"),
                                  QStringLiteral("\n\nN5 ;x\n")};
        std::vector<QString> history{all(document)};
        for (int step = 0; step < 500; ++step) {
            const auto pick = [&] {
                const int line = random.bounded(document.lineCount());
                return TextPosition{line, random.bounded(document.lineLength(line) + 1)};
            };
            TextPosition from = pick();
            TextPosition to = pick();
            if (to < from)
                std::swap(from, to);
            const QString piece = pieces[random.bounded(6)];
            document.breakTyping();
            if (random.bounded(4) == 0) {
                const QString line = lines[from.line].left(from.column) + piece.section('\n', 0, 0) +
                                     lines[from.line].mid(from.column);
                QVERIFY(document.replaceLine(from.line, line));
                lines[from.line] = line;
            } else {
                if (from == to && piece.isEmpty())
                    continue; // no edit, no undo step
                QVERIFY(document.replaceRange(from, to, piece));
                QString text = lines.join('\n');
                qsizetype start = 0;
                for (int l = 0; l < from.line; ++l)
                    start += lines[l].size() + 1;
                qsizetype stop = 0;
                for (int l = 0; l < to.line; ++l)
                    stop += lines[l].size() + 1;
                text.replace(start + from.column, stop + to.column - start - from.column, piece);
                lines = text.split('\n');
            }
            QCOMPARE(all(document), lines.join('\n'));
            QCOMPARE(document.lineCount(), lines.size());
            history.push_back(all(document));
        }
        // Undo goes back through every state, redo forward again.
        for (auto it = history.rbegin() + 1; it != history.rend(); ++it) {
            document.undo();
            QCOMPARE(all(document), *it);
        }
        QVERIFY(!document.canUndo());
        for (auto it = history.begin() + 1; it != history.end(); ++it) {
            document.redo();
            QCOMPARE(all(document), *it);
        }
    }

    // Every byte but the line ends comes back as it was read; a character code page 1252
    // lacks is refused with a German reason and changes nothing.
    void codePageBytes()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            if (i != '\r' && i != '\n')
                bytes += char(i);
        TextDocument document;
        document.setContent(bytes, {{0, quint32(bytes.size())}});
        QCOMPARE(document.lineBytes(0), QByteArrayView(bytes));
        QCOMPARE(document.line(0).size(), bytes.size());
        QCOMPARE(document.line(0).at(0x80 - 2), QChar(0x20AC)); // the euro sign, read as such
        QVERIFY(document.replaceRange({0, 0}, {0, 0}, QStringLiteral("€ß")));
        QCOMPARE(document.lineBytes(0).first(2), QByteArrayView("\x80\xdf"));
        for (const QString &foreign :
             {QStringLiteral("Ω"), QStringLiteral("N10 ✓"), QStringLiteral("\U0001F600")}) {
            QVERIFY(!document.replaceRange({0, 0}, {0, 0}, foreign));
            QVERIFY2(document.errorText().contains(QStringLiteral("Codepage 1252")),
                     qPrintable(document.errorText()));
            QVERIFY(!document.replaceLine(0, foreign));
        }
        QCOMPARE(document.lineBytes(0).sliced(2), QByteArrayView(bytes));
    }
};

QTEST_MAIN(TestTextDocument)
#include "tst_TextDocument.moc"
