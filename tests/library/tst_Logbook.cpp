#include "library/ApplicationError.h"
#include "library/Logbook.h"
#include "TestEnvironment.h"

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
        AppendToLogbook(file, LogbookLine(LogText::TransmitEnd, moment));
        AppendToLogbook(file, LogbookLine(LogText::ReceptionEnd("O1000", "WELLE"), moment));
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
        SetApplicationErrorHandler([&](const QString &m) { errors << m; });
        AppendToLogbook(env.path("gone/M.txt"), LogbookLine(LogText::ProtocolEnd));
        SetApplicationErrorHandler({});
        QVERIFY(errors.isEmpty());
        QVERIFY(!QFile::exists(env.path("gone/M.txt")));
    }

    void fullDiskIsReported()
    {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QStringList errors;
        SetApplicationErrorHandler([&](const QString &m) { errors << m; });
        AppendToLogbook("/dev/full", LogbookLine(LogText::ProtocolEnd));
        SetApplicationErrorHandler({});
        QCOMPARE(errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogbook)
#include "tst_Logbook.moc"
