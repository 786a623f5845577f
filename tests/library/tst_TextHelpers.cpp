/*
 * Tests the text helpers with data-driven rows: zero padding that keeps only the last digits, log
 * and file time stamps, a search for any of a set of letters, the text after a marker, blank
 * removal, building a file path, and splitting a path into name and extension. Paths with either
 * separator are covered.
 */
#include "library/TextHelpers.h"

#include <QtTest>

class TestTextHelpers : public QObject
{
    Q_OBJECT
private slots:
    void formatZeroPadded_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // The result is the zero-padded number cut to its last width characters; for example, 2010
        // at width 2 gives "10".
        QTest::newRow("pads") << 7 << 2 << "07";
        QTest::newRow("keeps last digits of a year") << 2010 << 2 << "10";
        QTest::newRow("exact width") << 2010 << 4 << "2010";
        QTest::newRow("loses leading digits") << 12345 << 4 << "2345";
        // Width 8 still gives only 7 characters, so at most six zeros are added.
        QTest::newRow("at most six zeros") << 5 << 8 << "0000005";
        // The zeros go before the minus sign: -3 at width 4 gives "00-3".
        QTest::newRow("negative keeps the sign inside") << -3 << 4 << "00-3";
        QTest::newRow("width zero") << 42 << 0 << "";
    }
    void formatZeroPadded()
    {
        QFETCH(int, number);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(::formatZeroPadded(number, width), expected);
    }

    void timeStamps_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("file");
        QTest::newRow("morning") << QDateTime(QDate(2010, 2, 3), QTime(9, 5, 7)) << "03.02.10 09:05:07"
                                 << "03-02-2010_09-05-07";
        QTest::newRow("year end") << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)) << "31.12.09 23:59:59"
                                  << "31-12-2009_23-59-59";
    }
    void timeStamps()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, log);
        QFETCH(QString, file);
        // The log form is day.month.two-digit year and the time with colons, always 17 characters;
        // the file form uses a four-digit year, dashes and an underscore, always 19 characters,
        // with no colons or blanks.
        QCOMPARE(logTimeStamp(moment), log);
        QCOMPARE(logTimeStamp(moment).size(), 17);
        QCOMPARE(fileTimeStamp(moment), file);
        QCOMPARE(fileTimeStamp(moment).size(), 19);
    }

    void containsAnyOf_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // containsAnyOf is true when the text holds any character of letters; the match is
        // case-sensitive, and an empty set or empty text gives false.
        const QString address = QStringLiteral("NGMXYZKIJLRST");
        QTest::newRow("address letter") << address << "X10" << true;
        QTest::newRow("last letter of the set") << address << "T" << true;
        QTest::newRow("only percent") << address << "%%" << false;
        QTest::newRow("empty text") << address << "" << false;
        QTest::newRow("empty letters") << ""
                                       << "X10" << false;
        QTest::newRow("case matters") << address << "x10" << false;
    }
    void containsAnyOf()
    {
        QFETCH(QString, letters);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(::containsAnyOf(letters, text), expected);
    }

    void textAfterAndRemoveBlanks()
    {
        // textAfter returns what follows the first occurrence of the marker ("A=B=C" gives "B=C"),
        // and an empty result when the marker ends the text or is absent.
        QCOMPARE(textAfter(QStringLiteral("N10 Z5.5"), QStringLiteral("N10 Z")), QStringLiteral("5.5"));
        QCOMPARE(textAfter(QStringLiteral("N10 Z"), QStringLiteral("N10 Z")), QString());
        QCOMPARE(textAfter(QStringLiteral("A=B=C"), QStringLiteral("=")), QStringLiteral("B=C"));
        QCOMPARE(textAfter(QStringLiteral("abc"), QStringLiteral("x")), QString());
        QCOMPARE(removeBlanks(QStringLiteral("  O 12  34 ")), QStringLiteral("O1234"));
        // Only spaces are removed; a tab stays.
        QCOMPARE(removeBlanks(QStringLiteral("a\tb c")), QStringLiteral("a\tbc"));
    }

    void buildFilePath()
    {
        const QString sep = QDir::separator();
        QCOMPARE(::buildFilePath(QStringLiteral("/w/Quelle"), QStringLiteral("O1000"), QStringLiteral("NC")),
                 "/w/Quelle" + sep + "O1000.NC");
        // With an empty extension no dot is added.
        QCOMPARE(::buildFilePath(QStringLiteral("/w"), QStringLiteral("x"), QString()), "/w" + sep + "x");
        // A trailing separator on the folder is not merged, so the separator appears twice.
        QCOMPARE(::buildFilePath("/w" + sep, QStringLiteral("x"), QStringLiteral("nc")),
                 "/w" + sep + sep + "x.nc");
    }

    void fileNameParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        // The name starts after the last '\\', '/' or ':'; a point in a folder is ignored.
        QTest::newRow("windows path") << "C:\\a\\prog.nc"
                                      << "prog"
                                      << "nc";
        QTest::newRow("linux path") << "/home/w/prog.nc"
                                    << "prog"
                                    << "nc";
        QTest::newRow("no extension") << "C:\\a\\noext"
                                      << "noext"
                                      << "";
        // The name ends at the first point, while the extension is what follows the last point, so
        // "x.nc.nc" gives "x" and "nc".
        QTest::newRow("doubled extension cut at first") << "C:\\a\\x.nc.nc"
                                                        << "x"
                                                        << "nc";
        QTest::newRow("only an extension") << "C:\\a\\.nc"
                                           << ""
                                           << "nc";
        QTest::newRow("point in a folder") << "C:\\a.b\\noext"
                                           << "noext"
                                           << "";
        QTest::newRow("point in a linux folder") << "/a.b/noext"
                                                 << "noext"
                                                 << "";
        QTest::newRow("drive only") << "C:prog.cnc"
                                    << "prog"
                                    << "cnc";
        QTest::newRow("bare name") << "O1000"
                                   << "O1000"
                                   << "";
    }
    void fileNameParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(fileNameWithoutExt(path), name);
        QCOMPARE(extensionWithoutDot(path), extension);
    }
};

QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_TextHelpers.moc"
