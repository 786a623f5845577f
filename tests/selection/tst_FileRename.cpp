#include "TestEnvironment.h"
#include "TestFiles.h"
#include "selection/FileRename.h"

#include <QDir>
#include <QtTest>

class TestFileRename : public QObject
{
    Q_OBJECT
private slots:
    void rename_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("message"); // empty: renamed
        const QString notPlain =
            QStringLiteral("„%1“ ist kein einfacher Dateiname: ohne \\ / : * ? \" < > |, "
                           "ohne Steuerzeichen und ohne Leerzeichen am Anfang oder Ende.");
        QTest::newRow("new name") << "P3.nc" << QString();
        QTest::newRow("without extension") << "FLANSCH" << QString();
        QTest::newRow("umlaut and blank") << "Welle Ä.nc" << QString();
        QTest::newRow("same name") << "P1.nc" << QString();
        QTest::newRow("exists") << "P2.nc"
                                << "„P2.nc“ gibt es in diesem Ordner schon.";
        QTest::newRow("empty") << ""
                               << "Bitte einen Dateinamen eingeben.";
        QTest::newRow("blanks") << "   "
                                << "Bitte einen Dateinamen eingeben.";
        QTest::newRow("into a folder") << "unter/P1.nc" << notPlain.arg("unter/P1.nc");
        QTest::newRow("backslash") << "a\\b" << notPlain.arg("a\\b");
        QTest::newRow("parent") << ".." << notPlain.arg("..");
        QTest::newRow("wildcard") << "P*.nc" << notPlain.arg("P*.nc");
        QTest::newRow("control character") << "P\t1.nc" << notPlain.arg("P\t1.nc");
        QTest::newRow("blank at the end") << "P4.nc " << notPlain.arg("P4.nc ");
    }
    void rename()
    {
        QFETCH(QString, newName);
        QFETCH(QString, message);
        TestEnvironment env;
        const QString folder = env.path(QStringLiteral("Quelle"));
        QDir().mkpath(folder + QStringLiteral("/unter"));
        WriteFile(folder + QStringLiteral("/P1.nc"), "EINS\r\n");
        WriteFile(folder + QStringLiteral("/P2.nc"), "ZWEI\r\n");
        QString error;
        QCOMPARE(FileRename::rename(folder, QStringLiteral("P1.nc"), newName, &error), message.isEmpty());
        QCOMPARE(error, message);
        if (message.isEmpty()) {
            QCOMPARE(ReadFile(folder + QLatin1Char('/') + newName), QByteArray("EINS\r\n"));
        } else {
            QCOMPARE(ReadFile(folder + QStringLiteral("/P1.nc")), QByteArray("EINS\r\n"));
            QCOMPARE(ReadFile(folder + QStringLiteral("/P2.nc")), QByteArray("ZWEI\r\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileRename)
#include "tst_FileRename.moc"
