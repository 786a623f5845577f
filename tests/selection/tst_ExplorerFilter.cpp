#include "selection/ExplorerFilter.h"

#include <QTest>

class TestExplorerFilter : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("listed");
        QTest::newRow("star and nc") << "AB12.nc"
                                     << "*"
                                     << "nc" << true;
        QTest::newRow("nc admits cnc") << "AB12.cnc"
                                       << "*"
                                       << "nc" << true;
        QTest::newRow("case counts in the extension") << "AB12.NC"
                                                      << "*"
                                                      << "nc" << false;
        QTest::newRow("only the last extension") << "AB12.nc.txt"
                                                 << "*"
                                                 << "nc" << false;
        QTest::newRow("dot belongs to the extension") << "AB12.nc"
                                                      << "*"
                                                      << ".n" << true;
        QTest::newRow("no extension") << "nc"
                                      << "*"
                                      << "nc" << false;
        QTest::newRow("name contained") << "XAB12Y.nc"
                                        << "AB12"
                                        << "nc" << true;
        QTest::newRow("case counts in the name") << "ab12.nc"
                                                 << "AB12"
                                                 << "nc" << false;
        QTest::newRow("name test sees the extension") << "P1.nc"
                                                      << "1.n"
                                                      << "nc" << true;
        QTest::newRow("star anywhere in the name field") << "P1.nc"
                                                         << "XY*"
                                                         << "nc" << true;
        // An empty field admits every file, also one without an extension (a received program).
        QTest::newRow("empty name field admits every name") << "P1.nc"
                                                            << ""
                                                            << "nc" << true;
        QTest::newRow("empty name field keeps the extension test") << "P1.txt"
                                                                   << ""
                                                                   << "nc" << false;
        QTest::newRow("empty extension field admits every extension") << "P1.NC"
                                                                      << "*"
                                                                      << "" << true;
        QTest::newRow("empty extension field admits none") << "O1000_WELLE"
                                                           << "*"
                                                           << "" << true;
        QTest::newRow("empty extension field keeps the name test") << "O1000_WELLE"
                                                                   << "P1"
                                                                   << "" << false;
        QTest::newRow("both empty") << "O1000_WELLE"
                                    << ""
                                    << "" << true;
    }

    void rules()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, listed);
        QCOMPARE(explorerListsFile(file, name, extension), listed);
    }

    // Names sorted as the list shows them.
    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers by value") << QStringList{"P10.nc", "P2.nc", "P1.nc", "P100.nc"}
                                          << QStringList{"P1.nc", "P2.nc", "P10.nc", "P100.nc"};
        QTest::newRow("case ignored") << QStringList{"b1", "A2", "a1"} << QStringList{"a1", "A2", "b1"};
        QTest::newRow("leading zeros count by value")
            << QStringList{"O0100", "O20", "O0009"} << QStringList{"O0009", "O20", "O0100"};
        QTest::newRow("several numbers")
            << QStringList{"W1_10", "W1_9", "W10_1", "W2_1"} << QStringList{"W1_9", "W1_10", "W2_1", "W10_1"};
        QTest::newRow("prefix first") << QStringList{"P1a", "P1", "P"} << QStringList{"P", "P1", "P1a"};
        QTest::newRow("numbers longer than any integer")
            << QStringList{"X123456789012345678901", "X99999999999999999999"}
            << QStringList{"X99999999999999999999", "X123456789012345678901"};
        QTest::newRow("equal but for case or zeros: a fixed order")
            << QStringList{"p1", "P01", "P1"} << QStringList{"P01", "P1", "p1"};
    }

    void naturalOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        std::sort(names.begin(), names.end(), explorerNameLess);
        QCOMPARE(names, sorted);
        for (const QString &name : sorted)
            QVERIFY(!explorerNameLess(name, name));
    }
};

QTEST_GUILESS_MAIN(TestExplorerFilter)
#include "tst_ExplorerFilter.moc"
