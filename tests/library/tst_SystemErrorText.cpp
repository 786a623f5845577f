/*
 * Tests germanSystemText, which replaces a known system error phrase with its German text and
 * returns any unknown text unchanged. A known phrase is also found inside a longer message, and
 * only the German cause is returned, without the text around it.
 */
#include "library/SystemErrorText.h"

#include <QtTest>

// The system's texts of the common causes of a failure come in German; any other stays.
class TestSystemErrorText : public QObject
{
    Q_OBJECT

private slots:
    void commonCausesInGerman_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("german");
        QTest::newRow("full disk") << "No space left on device"
                                   << "kein Platz mehr auf dem Datenträger";
        // Qt's "Could not write to /x: " prefix is dropped; the result is the German cause alone.
        QTest::newRow("inside Qt's text") << "Could not write to /x: Permission denied"
                                          << "keine Berechtigung";
        QTest::newRow("read-only") << "Read-only file system"
                                   << "Datenträger schreibgeschützt";
        QTest::newRow("missing") << "No such file or directory"
                                 << "Datei oder Ordner nicht vorhanden";
        // An unknown phrase comes back exactly as given.
        QTest::newRow("anything else stays") << "Input/output error"
                                             << "Input/output error";
    }

    void commonCausesInGerman()
    {
        QFETCH(QString, system);
        QFETCH(QString, german);
        QCOMPARE(germanSystemText(system), german);
    }
};

QTEST_GUILESS_MAIN(TestSystemErrorText)
#include "tst_SystemErrorText.moc"
