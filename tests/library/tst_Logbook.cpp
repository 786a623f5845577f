#include "TestEnvironment.h"
#include "library/ApplicationError.h"
#include "library/Logbook.h"

#include <QtTest>

class TestLogbook : public QObject
{
    Q_OBJECT
private slots:
    void createsThenAppendsInCodePage1252()
    {
        TestEnvironment env;
        const QString file = env.path("FRAES1.txt");
        const QDateTime moment(QDate(2010, 2, 3), QTime(9, 5, 7));
        appendToLogbook(file, logbookLine(LogText::TransmitEnd, moment));
        appendToLogbook(file, logbookLine(LogText::receptionEnd("O1000", "WELLE"), moment));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("03.02.10 09:05:07 [T] Ende der \xDC"
                                         "bertragung\r\n"
                                         "03.02.10 09:05:07 [R] O1000  ...  WELLE\r\n"));
    }

    void missingFolderLosesTheLineSilently()
    {
        TestEnvironment env;
        QStringList errors;
        setApplicationErrorHandler([&](const QString &m) { errors << m; });
        appendToLogbook(env.path("gone/M.txt"), logbookLine(LogText::ProtocolEnd));
        setApplicationErrorHandler({});
        QVERIFY(errors.isEmpty());
        QVERIFY(!QFile::exists(env.path("gone/M.txt")));
    }

    void fullDiskIsReported()
    {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QStringList errors;
        setApplicationErrorHandler([&](const QString &m) { errors << m; });
        appendToLogbook("/dev/full", logbookLine(LogText::ProtocolEnd));
        setApplicationErrorHandler({});
        QCOMPARE(errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogbook)
#include "tst_Logbook.moc"
