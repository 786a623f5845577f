#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMachines.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"
#include "transfer/MachineFleet.h"
#include "transfer/TickClock.h"
#include "transfer/TransferSession.h"
#include "transfer/Workshop.h"

#include <QtTest>

#include <memory>

// The shop without a window: start-up, switching the machine shown with its refusals,
// always-on machines joining and leaving the fleet, and the orderly end. Machines sit on
// pseudo-terminals; the serial ticks run on a virtual clock.
class TestWorkshop : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> dreh, fraes, saege;
    std::unique_ptr<VirtualTickClock> clock;
    std::unique_ptr<Workshop> shop;
    QStringList errors;
    QStringList details;
    QList<TransferSession *> shownSessions;

    void makeShop()
    {
        shop = std::make_unique<Workshop>(*clock);
        connect(
            shop.get(), &Workshop::errorOccurred, this,
            [this](const QString &machine, const QString &message) { errors << machine + "|" + message; });
        connect(shop.get(), &Workshop::statusChanged, this, [this](StatusPanel panel, const QString &text) {
            if (panel == StatusPanel::Detail)
                details << text;
        });
        connect(shop.get(), &Workshop::shownSessionChanged, this,
                [this](TransferSession *session) { shownSessions << session; });
    }

    // Runs the serial ticks on until `done` holds.
    bool runUntil(const std::function<bool()> &done, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                clock->advance(1);
                return done();
            },
            timeoutMs);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        dreh = std::make_unique<PseudoTerminal>();
        fraes = std::make_unique<PseudoTerminal>();
        saege = std::make_unique<PseudoTerminal>();
        dreh->mapToComPort(1);
        fraes->mapToComPort(2);
        saege->mapToComPort(3);
        StoreTestMachine("DREH1", 1, false);
        StoreTestMachine("FRAES2", 2, true);
        StoreTestMachine("SAEGE", 3, false);
        StoreTestMachine("Standard", 4, false);
        MachineProfile startup;
        startup.MachineName = "SAEGE";
        writeStartupMachine(startup, SettingsRoot::User);
        clock = std::make_unique<VirtualTickClock>(1000);
        errors.clear();
        details.clear();
        shownSessions.clear();
    }

    void cleanup()
    {
        shop.reset();
        clock.reset();
        dreh.reset();
        fraes.reset();
        saege.reset();
        env.reset();
    }

    // The machine used last is shown through the own session with its port open at once;
    // the always-on machine is served beside it.
    void startShowsTheLastMachineAndServesTheAlwaysOnOnes()
    {
        makeShop();
        shop->startWithShownMachine();
        QCOMPARE(shop->machines(), QStringList({"DREH1", "FRAES2", "SAEGE", "Standard"}));
        QCOMPARE(shop->shownProfile().MachineName, QStringLiteral("SAEGE"));
        QVERIFY(shop->showsOwnSession());
        QVERIFY(shop->ownSession().port().isOpen());
        QCOMPARE(shop->fleet().machines(), QStringList{"FRAES2"});
        QVERIFY(shop->fleet().session("FRAES2")->port().isOpen());
        QCOMPARE(errors, QStringList());

        // Started on the always-on machine, its fleet session is shown and its profile used.
        MachineProfile startup;
        startup.MachineName = "fraes2";
        writeStartupMachine(startup, SettingsRoot::User);
        shop.reset();
        makeShop();
        shop->startWithShownMachine();
        QCOMPARE(&shop->shownSession(), shop->fleet().session("FRAES2"));
        QCOMPARE(&shop->shownProfile(), shop->fleet().profile("FRAES2"));
        QVERIFY(!shop->ownSession().port().isOpen());
    }

    // A switch is refused for a name no machine can have, a machine not in the list, and
    // while the own session receives; otherwise the machine shown follows, its port with it.
    void switchWithRefusals()
    {
        makeShop();
        shop->startWithShownMachine();
        QCOMPARE(shop->checkSwitchTo("x/y"), Workshop::Switch::Refused);
        QCOMPARE(shop->checkSwitchTo("GIBTSNICHT"), Workshop::Switch::Refused);
        QVERIFY(details.last().startsWith("Maschine GIBTSNICHT nicht vorhanden"));

        saege->write("%\r\nN10 G0\r\n");
        QVERIFY(runUntil([&] { return shop->ownSession().reception().Receiving; }));
        QCOMPARE(shop->checkSwitchTo("DREH1"), Workshop::Switch::Busy);
        QVERIFY(runUntil([&] { return !shop->ownSession().reception().Receiving; }));

        QCOMPARE(shop->checkSwitchTo("dreh1"), Workshop::Switch::Allowed);
        QVERIFY(shop->switchTo("dreh1"));
        QCOMPARE(shop->shownProfile().MachineName, QStringLiteral("DREH1"));
        QVERIFY(runUntil([&] { return shop->ownSession().port().isOpen(); }));
        QCOMPARE(shop->ownSession().port().comNumber(), 1);

        // To the always-on machine: the own port closes, the fleet's session is shown.
        QVERIFY(shop->switchTo("FRAES2"));
        QCOMPARE(shownSessions.last(), shop->fleet().session("FRAES2"));
        QVERIFY(!shop->ownSession().port().isOpen());
        QVERIFY(shop->fleet().session("FRAES2")->port().isOpen());
        // While the always-on machine receives, another machine may still be shown.
        fraes->write("%\r\nN10 G0\r\n");
        QVERIFY(runUntil([&] { return shop->fleet().session("FRAES2")->reception().Receiving; }));
        QCOMPARE(shop->checkSwitchTo("SAEGE"), Workshop::Switch::Allowed);
        QVERIFY(shop->switchTo("SAEGE"));
        QVERIFY(shop->showsOwnSession());
        QCOMPARE(errors, QStringList());
    }

    // "Immer bereit" set in the interface settings moves the machine into the fleet, and
    // cleared moves it back; the settings the dialog changes are the ones its session reads.
    void alwaysOnToggled()
    {
        makeShop();
        shop->startWithShownMachine();
        MachineProfile chosen = shop->serialSettingsToEdit();
        chosen.AlwaysOn = true;
        QVERIFY(shop->applySerialSettings(chosen));
        QVERIFY(shop->fleet().serves("SAEGE"));
        QCOMPARE(&shop->shownSession(), shop->fleet().session("SAEGE"));
        QVERIFY(shop->fleet().session("SAEGE")->port().isOpen());

        MachineProfile transfer = shop->transferSettingsToEdit();
        transfer.StartChar = "$";
        shop->applyTransferSettings(transfer);
        QCOMPARE(shop->fleet().profile("SAEGE")->StartChar, QStringLiteral("$"));

        chosen = shop->serialSettingsToEdit();
        chosen.AlwaysOn = false;
        QVERIFY(shop->applySerialSettings(chosen));
        QVERIFY(!shop->fleet().serves("SAEGE"));
        QVERIFY(shop->showsOwnSession());
        QCOMPARE(shop->shownProfile().StartChar, QStringLiteral("$"));
        QVERIFY(runUntil([&] { return shop->ownSession().port().isOpen(); }));

        // A port another machine serves is refused.
        chosen.ComPort = 2;
        QVERIFY(!shop->applySerialSettings(chosen));
        QVERIFY(errors.last().contains("FRAES2"));
        QCOMPARE(shop->shownProfile().ComPort, 3);
    }

    // The end with a reception running on the always-on machine that is not shown: its lines
    // are stored as cut off, then the ports close and closed() tells it, on the tick clock.
    void closeStoresARunningReceptionOfAMachineNotShown()
    {
        makeShop();
        shop->startWithShownMachine();
        QSignalSpy closed(shop.get(), &Workshop::closed);
        TransferSession *served = shop->fleet().session("FRAES2");
        fraes->write("%\r\nO4711 (FLANSCH)\r\nN10 G0 X0\r\n");
        QVERIFY(runUntil([&] { return served->port().charactersRead() >= 31; }));
        QVERIFY(served->reception().Receiving);

        const bool over = shop->close(QStringLiteral("Programm geschlossen"));
        QVERIFY(runUntil([&] { return closed.count() == 1; }));
        QVERIFY(over || shop->isClosing());
        QVERIFY(!served->port().isOpen() && !shop->ownSession().port().isOpen());
        const MachineProfile &fraesProfile = *shop->fleet().profile("FRAES2");
        const QStringList logbook = LogbookTexts(fraesProfile.LogbookFile);
        // Every line received, after the header line with the date.
        QVERIFY(ReadFile(fraesProfile.SourcePath + "/FLANSCH (unvollständig)")
                    .endsWith("}\r\n%\r\nO4711 (FLANSCH)\r\nN10 G0 X0\r\n"));
        QVERIFY2(logbook.filter("Empfang abgebrochen: Programm geschlossen").size() == 1,
                 qPrintable(logbook.join('\n')));
        QCOMPARE(logbook.last(), QStringLiteral(" [A] Protokoll beendet"));
        QVERIFY(shop->close(QStringLiteral("nochmal"))); // over already: no second end
        QCOMPARE(closed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkshop)
#include "tst_Workshop.moc"
