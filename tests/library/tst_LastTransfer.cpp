#include "library/LastTransfer.h"

#include <QtTest>

using Direction = LastTransfer::Direction;
using Outcome = LastTransfer::Outcome;

Q_DECLARE_METATYPE(LastTransfer::Direction)
Q_DECLARE_METATYPE(LastTransfer::Outcome)

namespace {

QDateTime At(const char *stamp)
{
    return QDateTime::fromString(QLatin1String(stamp), QStringLiteral("dd.MM.yy HH:mm:ss")).addYears(100);
}

} // namespace

// The last transfer found in logbook lines as the program writes them.
class TestLastTransfer : public QObject
{
    Q_OBJECT
private slots:
    void lastTransferOfLogbookLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("text");

        const QString start = "16.12.26 14:00:05 [T] /home/anna/Werkstatt/FRAES1/NC/O1234.NC";
        const QString delay = "16.12.26 14:00:05 [?] Verzögerung beim Start";
        const QString end = "16.12.26 14:03:12 [T] Ende der Übertragung";
        const QString received = "16.12.26 15:10:00 [R] O2000  ...  WELLE";

        QTest::newRow("send ended") << QStringList{start, delay, end} << Direction::Sent << Outcome::Completed
                                    << At("16.12.26 14:03:12") << "O1234.NC" << true
                                    << "16.12.2026 14:03:12 · gesendet · O1234.NC";
        QTest::newRow("send running")
            << QStringList{"16.12.26 13:00:00 [T] Ende der Übertragung", start, delay} << Direction::Sent
            << Outcome::Running << At("16.12.26 14:00:05") << "O1234.NC" << true
            << "16.12.2026 14:00:05 · sendet · O1234.NC";
        QTest::newRow("send stopped")
            << QStringList{start, "16.12.26 14:01:00 [T] Zuletzt gesendet: N0040 G1 X10",
                           "16.12.26 14:01:00 [T] Übertragung abgebrochen: Abbruch durch Bediener"}
            << Direction::Sent << Outcome::Aborted << At("16.12.26 14:01:00") << "O1234.NC" << true
            << "16.12.2026 14:01:00 · gesendet · O1234.NC · abgebrochen";
        QTest::newRow("send begun, then the program ended")
            << QStringList{start, "16.12.26 14:00:09 [A] Protokoll beendet"} << Direction::Sent
            << Outcome::Aborted << At("16.12.26 14:00:05") << "O1234.NC" << true
            << "16.12.2026 14:00:05 · gesendet · O1234.NC · abgebrochen";
        QTest::newRow("send from a line on")
            << QStringList{"16.12.26 14:00:05 [T] /w/NC/O7.NC ab Zeile 120", end} << Direction::Sent
            << Outcome::Completed << At("16.12.26 14:03:12") << "O7.NC" << true
            << "16.12.2026 14:03:12 · gesendet · O7.NC";
        QTest::newRow("restart at a block")
            << QStringList{"16.12.26 14:00:05 [T] /w/NC/O7.NC ab Zeile 57",
                           "16.12.26 14:00:05 [?] Verzögerung beim Start",
                           "16.12.26 14:00:05 [T] Neustart ab Satz N120 (Zeile 57), Kopf: G90 G54 | T5 M6",
                           end}
            << Direction::Sent << Outcome::Completed << At("16.12.26 14:03:12") << "O7.NC" << true
            << "16.12.2026 14:03:12 · gesendet · O7.NC";
        QTest::newRow("request answered under another case")
            << QStringList{"16.12.26 14:00:01 [R] Empfang freigeben",
                           "16.12.26 14:00:04 [R] O1234  ...  o1234.nc",
                           "16.12.26 14:00:04 [T] /w/NC/O1234.NC  (angefordert: o1234.nc, gesendet: "
                           "O1234.NC)",
                           end}
            << Direction::Sent << Outcome::Completed << At("16.12.26 14:03:12") << "O1234.NC" << true
            << "16.12.2026 14:03:12 · gesendet · O1234.NC";
        QTest::newRow("Windows path")
            << QStringList{"16.12.26 14:00:05 [T] C:\\Werkstatt\\FRAES1\\NC\\P 12.NC", end} << Direction::Sent
            << Outcome::Completed << At("16.12.26 14:03:12") << "P 12.NC" << true
            << "16.12.2026 14:03:12 · gesendet · P 12.NC";
        QTest::newRow("reception stored")
            << QStringList{start, end, "16.12.26 15:09:30 [R] Empfang freigeben", received}
            << Direction::Received << Outcome::Completed << At("16.12.26 15:10:00") << "WELLE" << true
            << "16.12.2026 15:10:00 · empfangen · WELLE";
        QTest::newRow("reception with an NC name only")
            << QStringList{"16.12.26 15:10:00 [R] O2000  ...  "} << Direction::Received << Outcome::Completed
            << At("16.12.26 15:10:00") << "O2000" << true << "16.12.2026 15:10:00 · empfangen · O2000";
        QTest::newRow("reception running")
            << QStringList{received, "16.12.26 15:20:00 [R] Empfang freigeben"} << Direction::Received
            << Outcome::Running << At("16.12.26 15:20:00") << "" << true << "16.12.2026 15:20:00 · empfängt";
        QTest::newRow("reception cut off, stored")
            << QStringList{"16.12.26 15:20:00 [R] Empfang freigeben",
                           "16.12.26 15:21:00 [R] Empfang abgebrochen: Programm beendet, gespeichert als "
                           "/w/NC/WELLE_unvollstaendig.NC"}
            << Direction::Received << Outcome::Aborted << At("16.12.26 15:21:00") << "WELLE_unvollstaendig.NC"
            << true << "16.12.2026 15:21:00 · empfangen · WELLE_unvollstaendig.NC · abgebrochen";
        QTest::newRow("reception cut off, not stored")
            << QStringList{"16.12.26 15:21:00 [R] Empfang abgebrochen: Schnittstelle geschlossen, nicht "
                           "gespeichert"}
            << Direction::Received << Outcome::Aborted << At("16.12.26 15:21:00") << "" << true
            << "16.12.2026 15:21:00 · empfangen · abgebrochen";
        QTest::newRow("reception rescued after a crash")
            << QStringList{"16.12.26 15:20:00 [R] Empfang freigeben",
                           "16.12.26 16:00:00 [R] Empfang nach Absturz gerettet: /w/NC/O5.NC"}
            << Direction::Received << Outcome::Rescued << At("16.12.26 16:00:00") << "O5.NC" << true
            << "16.12.2026 16:00:00 · empfangen · O5.NC · nach Absturz gerettet";
        // A request is no program received: its end line is passed over.
        QTest::newRow("request not found")
            << QStringList{start, end, "16.12.26 15:00:00 [R] Empfang freigeben",
                           "16.12.26 15:00:02 [R] O9  ...  O9",
                           "16.12.26 15:00:02 [R] Anfrage nicht gefunden"}
            << Direction::Sent << Outcome::Completed << At("16.12.26 14:03:12") << "O1234.NC" << true
            << "16.12.2026 14:03:12 · gesendet · O1234.NC";
        QTest::newRow("request whose answer had no start character")
            << QStringList{received, "16.12.26 15:30:00 [R] Empfang freigeben",
                           "16.12.26 15:30:02 [R] O9  ...  O9",
                           "16.12.26 15:30:02 [T] kein Start-Zeichen gefunden"}
            << Direction::Received << Outcome::Completed << At("16.12.26 15:10:00") << "WELLE" << true
            << "16.12.2026 15:10:00 · empfangen · WELLE";
        // The operator's send command logs its start delay after a failed preparation.
        QTest::newRow("operator's send without start character after a reception")
            << QStringList{received, "16.12.26 15:10:01 [T] kein Start-Zeichen gefunden",
                           "16.12.26 15:10:01 [?] Verzögerung beim Start"}
            << Direction::Received << Outcome::Completed << At("16.12.26 15:10:00") << "WELLE" << true
            << "16.12.2026 15:10:00 · empfangen · WELLE";
        QTest::newRow("send cut short by a reception")
            << QStringList{start, "16.12.26 15:09:30 [R] Empfang freigeben", received} << Direction::Received
            << Outcome::Completed << At("16.12.26 15:10:00") << "WELLE" << true
            << "16.12.2026 15:10:00 · empfangen · WELLE";
        QTest::newRow("reception while the end of a send drained")
            << QStringList{start, "16.12.26 14:03:00 [R] Empfang freigeben",
                           "16.12.26 14:03:10 [R] O1  ...  W", end}
            << Direction::Sent << Outcome::Completed << At("16.12.26 14:03:12") << "O1234.NC" << true
            << "16.12.2026 14:03:12 · gesendet · O1234.NC";
        QTest::newRow("no transfer")
            << QStringList{"16.12.26 08:00:00 [?] Dateiname nicht gefunden",
                           "16.12.26 08:00:01 [T] Schnittstelle nicht geöffnet",
                           "16.12.26 08:00:02 [T] Dateiname nicht gefunden",
                           "16.12.26 08:00:03 [A] Ungesicherte Änderungen gespeichert als /w/x.NC",
                           "16.12.26 09:00:00 [A] Protokoll beendet"}
            << Direction::None << Outcome::Completed << QDateTime() << "" << false << "";
        QTest::newRow("empty logbook")
            << QStringList{""} << Direction::None << Outcome::Completed << QDateTime() << "" << false << "";
        // The start of the send lies before the lines: the send is known, its program not.
        QTest::newRow("first line cut off in the middle")
            << QStringList{"14:00:05 [T] /home/anna/Werkstatt/FRAES1/NC/O1234.NC", delay, end}
            << Direction::Sent << Outcome::Completed << At("16.12.26 14:03:12") << "" << false
            << "16.12.2026 14:03:12 · gesendet";
        QTest::newRow("lines that are no logbook lines")
            << QStringList{received, "", "Notiz: [T] /w/NC/O1.NC", "99.99.26 12:00:00 [T] /w/NC/O2.NC"}
            << Direction::Received << Outcome::Completed << At("16.12.26 15:10:00") << "WELLE" << true
            << "16.12.2026 15:10:00 · empfangen · WELLE";
    }

    void lastTransferOfLogbookLines()
    {
        QFETCH(QStringList, lines);
        bool complete = false;
        const LastTransfer found = lastTransferInLogbook(lines, &complete);
        QTEST(found.direction, "direction");
        if (found.isValid())
            QTEST(found.outcome, "outcome");
        QTEST(found.time, "time");
        QTEST(found.program, "program");
        QTEST(complete, "complete");
        QTEST(found.text(), "text");
    }
};

QTEST_GUILESS_MAIN(TestLastTransfer)
#include "tst_LastTransfer.moc"
