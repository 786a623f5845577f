#include "library/Cp1252.h"
#include "library/LastTransferReader.h"
#include "library/Logbook.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QtTest>

namespace {

const QDateTime Moment(QDate(2026, 12, 16), QTime(14, 3, 12));

// A logbook's bytes as the program writes them: code page 1252, Cr Lf.
QByteArray Lines(const QStringList &texts, const QDateTime &at = Moment)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += Cp1252::encode(logbookLine(text, at)) + "\r\n";
    return bytes;
}

// Lines that tell of no transfer, `bytes` long at least.
QByteArray Filler(qint64 bytes)
{
    QByteArray filler;
    while (filler.size() < bytes)
        filler += Lines({LogText::SendCommandFileNotFound, LogText::SendDelayStart});
    return filler;
}

} // namespace

// The last transfer read from the end of a logbook file, and kept while the file stays.
class TestLastTransferReader : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void readsWhatTheLogbookWrote()
    {
        const QString file = env->path("FRAES1.txt");
        appendToLogbook(file, logbookLine(LogText::transmit("/w/NC/O1.NC"), Moment));
        appendToLogbook(file, logbookLine(LogText::TransmitEnd, Moment));
        appendToLogbook(file, logbookLine(LogText::ReceptionStart, Moment.addSecs(60)));
        appendToLogbook(file, logbookLine(LogText::receptionEnd("O2000", "WÄLLE"), Moment.addSecs(70)));
        LastTransferReader reader;
        const LastTransfer found = reader.lastTransfer(file);
        QCOMPARE(found.direction, LastTransfer::Direction::Received);
        QCOMPARE(found.program, QStringLiteral("WÄLLE"));
        QCOMPARE(found.time, Moment.addSecs(70));
    }

    void missingFileHasNoTransfer()
    {
        LastTransferReader reader;
        QVERIFY(!reader.lastTransfer(env->path("NEU.txt")).isValid());
        QVERIFY(!reader.lastTransfer(QString()).isValid());
    }

    // Wherever the end window begins, in a line or at its start, the result is the one of
    // the whole file: a cut line is dropped, and a send whose start lies before the window
    // is read further back.
    void everyWindowGivesTheWholeFilesResult_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("send") << Filler(300) +
                                     Lines({LogText::transmit("/home/anna/Werkstatt/FRAES1/NC/O1234.NC"),
                                            LogText::SendDelayStart}) +
                                     Filler(200) + Lines({LogText::TransmitEnd}) + Filler(100);
        QTest::newRow("reception") << Lines({LogText::transmit("/w/NC/O1.NC"), LogText::TransmitEnd}) +
                                          Filler(300) +
                                          Lines({LogText::ReceptionStart, LogText::receptionEnd("O5", "W")}) +
                                          Filler(50);
        QTest::newRow("no line end at the end")
            << Lines({LogText::transmit("/w/NC/O1.NC")}) + "16.12.26 14:0";
    }
    void everyWindowGivesTheWholeFilesResult()
    {
        QFETCH(QByteArray, content);
        const QString file = env->path("M.txt");
        WriteFile(file, content);
        const LastTransfer whole = LastTransferReader(content.size() + 1).lastTransfer(file);
        QVERIFY(whole.isValid());
        QVERIFY(!whole.program.isEmpty());
        for (qint64 tail = 1; tail <= content.size(); ++tail) {
            LastTransferReader reader(tail, 4 * content.size());
            QCOMPARE(reader.lastTransfer(file), whole);
        }
    }

    // Reading back stops at the limit: the send is known by its end, its program is not.
    void startBeyondTheLimitLeavesTheProgramOpen()
    {
        const QString file = env->path("M.txt");
        WriteFile(file,
                  Lines({LogText::transmit("/w/NC/O1.NC")}) + Filler(2000) + Lines({LogText::TransmitEnd}));
        LastTransferReader reader(100, 1000);
        const LastTransfer found = reader.lastTransfer(file);
        QCOMPARE(found.direction, LastTransfer::Direction::Sent);
        QCOMPARE(found.outcome, LastTransfer::Outcome::Completed);
        QCOMPARE(found.program, QString());
    }

    // A logbook of years: the last transfer at its end is found, and found again from the
    // cache while the file does not change; a new line is read at the next look.
    void largeLogbookReadOnceUntilItChanges()
    {
        const QString file = env->path("M.txt");
        QByteArray content;
        for (int i = 0; content.size() < 4 * 1024 * 1024; ++i)
            content +=
                Lines({LogText::transmit(QStringLiteral("/w/NC/O%1.NC").arg(i)), LogText::TransmitEnd,
                       LogText::ReceptionStart, LogText::receptionEnd("O1", QStringLiteral("P%1").arg(i))});
        content += Lines({LogText::transmit("/w/NC/LAST.NC"), LogText::TransmitEnd});
        WriteFile(file, content);

        LastTransferReader reader;
        QCOMPARE(reader.lastTransfer(file).program, QStringLiteral("LAST.NC"));
        QCOMPARE(reader.lastTransfer(file).program, QStringLiteral("LAST.NC"));
        QCOMPARE(reader.readCount(), 1);

        appendToLogbook(file, logbookLine(LogText::receptionEnd("O2", "NEU"), Moment.addSecs(5)));
        const LastTransfer found = reader.lastTransfer(file);
        QCOMPARE(reader.readCount(), 2);
        QCOMPARE(found.direction, LastTransfer::Direction::Received);
        QCOMPARE(found.program, QStringLiteral("NEU"));
    }

    // A logbook emptied or replaced by a shorter one is read again.
    void replacedLogbookIsReadAgain()
    {
        const QString file = env->path("M.txt");
        WriteFile(file, Lines({LogText::transmit("/w/NC/LANGERNAME.NC"), LogText::TransmitEnd}));
        LastTransferReader reader;
        QCOMPARE(reader.lastTransfer(file).program, QStringLiteral("LANGERNAME.NC"));
        WriteFile(file, Lines({LogText::receptionEnd("O1", "K")}));
        QCOMPARE(reader.lastTransfer(file).program, QStringLiteral("K"));
        QFile::remove(file);
        QVERIFY(!reader.lastTransfer(file).isValid());
    }
};

QTEST_GUILESS_MAIN(TestLastTransferReader)
#include "tst_LastTransferReader.moc"
