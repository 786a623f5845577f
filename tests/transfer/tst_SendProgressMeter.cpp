#include "transfer/SendProgressMeter.h"

#include <QtTest>

class TestSendProgressMeter : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("msLeft");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no pace yet") << 1ll << 340ll << false << 7ll << -1ll
                                     << "1 von 340 Zeilen · 0 % · 7 Byte";
        QTest::newRow("minutes") << 12ll << 340ll << false << 1260ll << 65000ll
                                 << "12 von 340 Zeilen · 3 % · 1,2 kB – noch 1:05";
        QTest::newRow("a part of a second is a second")
            << 339ll << 340ll << false << 9000ll << 1ll << "339 von 340 Zeilen · 99 % · 8,8 kB – noch 0:01";
        QTest::newRow("hours") << 1ll << 5000ll << false << 20ll << 3723000ll
                               << "1 von 5.000 Zeilen · 0 % · 20 Byte – noch 1:02:03";
        QTest::newRow("thousands") << 12345ll << 1000000ll << true << 3500000ll << 0ll
                                   << "12.345 von etwa 1.000.000 Zeilen · 1 % · 3,3 MB – noch 0:00";
    }
    void text()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(bool, estimated);
        QFETCH(qint64, bytes);
        QFETCH(qint64, msLeft);
        QFETCH(QString, expected);
        QCOMPARE(SendProgressMeter::text(sent, total, estimated, bytes, msLeft), expected);
    }

    // The pace is that of the lines seen going out: the first line starts the clock, each
    // later one tells how long a line takes.
    void paceOfTheLinesSent()
    {
        SendProgressMeter meter;
        QCOMPARE(meter.update(0, 10, false, 0, 100), QString()); // nothing sent yet
        QCOMPARE(meter.update(1, 10, false, 0, 200), QStringLiteral("1 von 10 Zeilen · 10 % · 0 Byte"));
        // Two more lines in 36 ticks (1.98 s): 7 lines left at 0.99 s each.
        QCOMPARE(meter.update(3, 10, false, 0, 236),
                 QStringLiteral("3 von 10 Zeilen · 30 % · 0 Byte – noch 0:07"));
        // A line sent late slows the estimate down.
        QCOMPARE(meter.update(4, 10, false, 0, 290),
                 QStringLiteral("4 von 10 Zeilen · 40 % · 0 Byte – noch 0:10"));
        // A new program starts a new pace.
        meter.reset();
        QCOMPARE(meter.update(5, 50, false, 0, 1000), QStringLiteral("5 von 50 Zeilen · 10 % · 0 Byte"));
        // The tick clock wraps: the time still counts forward.
        meter.reset();
        meter.update(1, 3, false, 0, std::numeric_limits<qint32>::max() - 9);
        QCOMPARE(meter.update(2, 3, false, 0, std::numeric_limits<qint32>::min() + 8),
                 QStringLiteral("2 von 3 Zeilen · 66 % · 0 Byte – noch 0:01"));
    }
};

QTEST_GUILESS_MAIN(TestSendProgressMeter)
#include "tst_SendProgressMeter.moc"
