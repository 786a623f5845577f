/*
 * Checks setProfileDefaults and computeDerivedValues on a MachineProfile. The defaults give the
 * folders, the logbook and the serial values. computeDerivedValues turns stored settings into the
 * texts used on the line: header and trailer fill, send line end, receive line end name and end
 * character. As the data rows show, a setting it does not recognise leaves the derived value as it
 * was, or is kept as plain text.
 */
#include "TestEnvironment.h"
#include "library/MachineProfile.h"

#include <QtTest>

#include <limits>

class TestMachineProfile : public QObject
{
    Q_OBJECT
private slots:
    void defaultsCreateTheFolders()
    {
        TestEnvironment env;
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("FRAES1"));
        computeDerivedValues(p);
        // The machine's folder is Werkstatt/<name> under the test home; the log folder is that
        // folder itself, and the logbook file is named after the machine.
        const QString root = env.home() + "/Werkstatt/FRAES1";
        QCOMPARE(p.SourcePath, root + "/Quelle");
        QCOMPARE(p.GroupPath, root + "/Gruppe");
        QCOMPARE(p.LogPath, root);
        QCOMPARE(p.LogbookFile, root + "/FRAES1.txt");
        // After both calls the source and group folders exist on disk, not only as paths.
        QVERIFY(QDir(p.SourcePath).exists());
        QVERIFY(QDir(p.GroupPath).exists());
        QCOMPARE(p.SendLineEnd, QStringLiteral("\r\n"));
        QCOMPARE(p.ReceiveLineEndName, QStringLiteral("LFD"));
        QCOMPARE(p.EndCharText, QStringLiteral("%"));
        QCOMPARE(p.Baud, 2400);
        QCOMPARE(p.Databits, 7);
    }

    void defaultsKeepStartCtlCharAndCheckEndProg()
    {
        TestEnvironment env;
        MachineProfile p;
        p.StartCtlChar = QStringLiteral("DC2");
        p.CheckEndProg = true;
        // setProfileDefaults leaves an already set start control character and end-of-program
        // check as they are.
        setProfileDefaults(p, QStringLiteral("DREH"));
        QCOMPARE(p.StartCtlChar, QStringLiteral("DC2"));
        QVERIFY(p.CheckEndProg);
    }

    void headerAndTrailer()
    {
        MachineProfile p;
        p.Header = 3;
        p.Trailer = -2;
        computeDerivedValues(p);
        // A count of 3 gives three NUL characters; a negative count gives an empty text.
        QCOMPARE(p.HeaderText, QString(3, QChar(0)));
        QCOMPARE(p.TrailerText, QString());
    }

    // A huge count from a settings file must not cost gigabytes at start.
    void headerAndTrailerAreCapped()
    {
        MachineProfile p;
        // Both counts above the cap, even the largest int, give exactly MaxControlTextLength
        // characters.
        p.Header = std::numeric_limits<int>::max();
        p.Trailer = MaxControlTextLength + 1;
        computeDerivedValues(p);
        QCOMPARE(p.HeaderText.size(), MaxControlTextLength);
        QCOMPARE(p.TrailerText.size(), MaxControlTextLength);
    }

    void sendLineEnd_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CrCr") << "CrCr"
                              << "\r\r";
        QTest::newRow("CrLf") << "CrLf"
                              << "\r\n";
        QTest::newRow("LfCr") << "LfCr"
                              << "\n\r";
        QTest::newRow("LfLf") << "LfLf"
                              << "\n\n";
        // Only four-character settings count, a blank standing for no second character: "Cr  "
        // gives Cr alone and "Lf " gives Lf alone, while a bare "Cr" or small letters are not
        // recognised.
        QTest::newRow("Cr and two blanks") << "Cr  "
                                           << "\r";
        QTest::newRow("Lf and one blank") << "Lf "
                                          << "\n";
        QTest::newRow("small letters keep") << "lfcr"
                                            << "previous";
        QTest::newRow("bare Cr keeps") << "Cr"
                                       << "previous";
        QTest::newRow("Cr then other text keeps") << "Cr x"
                                                  << "previous";
        QTest::newRow("empty keeps") << ""
                                     << "previous";
    }
    void sendLineEnd()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        MachineProfile p;
        // The preset value makes the unrecognised rows visible, since they must leave it
        // unchanged.
        p.SendLineEnd = QStringLiteral("previous");
        p.SndEndOfLine = setting;
        computeDerivedValues(p);
        QCOMPARE(p.SendLineEnd, expected);
    }

    void receiveLineEndName_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // "Cr" names CRT and "Lf" names LFD; the match is case-sensitive, so "cr" keeps the old
        // name.
        QTest::newRow("Cr") << "Cr"
                            << "CRT";
        QTest::newRow("Lf") << "Lf"
                            << "LFD";
        QTest::newRow("empty keeps") << ""
                                     << "previous";
        QTest::newRow("small letters keep") << "cr"
                                            << "previous";
    }
    void receiveLineEndName()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        MachineProfile p;
        p.ReceiveLineEndName = QStringLiteral("previous");
        p.RcvEndOfLine = setting;
        computeDerivedValues(p);
        QCOMPARE(p.ReceiveLineEndName, expected);
    }

    void endCharText_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("percent itself") << "%"
                                        << "%";
        QTest::newRow("decimal code") << "37"
                                      << "%";
        QTest::newRow("control code") << "4" << QString(QChar(4));
        // A number keeps its low eight bits: 300 - 256 = 44, a comma, and -219 + 256 = 37, a
        // percent sign.
        QTest::newRow("low eight bits") << "300"
                                        << ",";
        QTest::newRow("letter") << "M"
                                << "M";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks before") << "  37"
                                       << "%";
        // Hex needs a "$" or "0x" prefix; both forms of 25 give 37.
        QTest::newRow("dollar hex") << "$25"
                                    << "%";
        QTest::newRow("0x hex") << "0x25"
                                << "%";
        QTest::newRow("signed") << "+37"
                                << "%";
        QTest::newRow("negative") << "-219"
                                  << "%";
        QTest::newRow("zero") << "0" << QString(QChar(0));
        // A code is taken as a code page 1252 byte, so 128 gives the euro sign and not U+0080.
        QTest::newRow("code page 1252 byte") << "128" << QString(QChar(0x20AC));
        // Leading blanks are skipped, but a trailing blank, or any text that is not a whole
        // number, keeps the setting as the end text itself.
        QTest::newRow("trailing blank is text") << "37 "
                                                << "37 ";
        QTest::newRow("hex without prefix is text") << "1F"
                                                    << "1F";
        QTest::newRow("lone dollar is text") << "$"
                                             << "$";
    }
    void endCharText()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        MachineProfile p;
        p.EndCharStr = setting;
        computeDerivedValues(p);
        QCOMPARE(p.EndCharText, expected);
    }
};

QTEST_GUILESS_MAIN(TestMachineProfile)
#include "tst_MachineProfile.moc"
