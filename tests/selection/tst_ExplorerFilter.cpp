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
        QTest::newRow("empty name field admits nothing") << "P1.nc"
                                                         << ""
                                                         << "nc" << false;
        QTest::newRow("empty extension field admits nothing") << "P1.nc"
                                                              << "*"
                                                              << "" << false;
    }

    void rules()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, listed);
        QCOMPARE(ExplorerListsFile(file, name, extension), listed);
    }
};

QTEST_GUILESS_MAIN(TestExplorerFilter)
#include "tst_ExplorerFilter.moc"
