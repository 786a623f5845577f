#include "TestEnvironment.h"
#include "app/ElidedLabel.h"
#include "app/MainWindow.h"
#include "library/Cp1252.h"
#include "library/ProfileStore.h"
#include "library/WindowPlacement.h"
#include "library/gui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QSettings UserFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

// A stored machine whose values differ from the defaults, so that a test sees which was loaded.
void StoreMachine(const QString &name, int baud, const QString &sourcePath)
{
    MachineProfile p;
    setProfileDefaults(p, name);
    p.Baud = baud;
    p.SourcePath = sourcePath;
    writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(name));
    writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(name));
}

void SetStartupMachine(const QString &name)
{
    MachineProfile p;
    p.MachineName = name;
    writeStartupMachine(p, SettingsRoot::User);
}

QAction *Action(QWidget &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action %s", name);
    return action;
}

QComboBox *MachineCombo(QWidget &window)
{
    return window.findChild<QComboBox *>(QStringLiteral("machineCombo"));
}

QStringList Items(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
    }
    void cleanup()
    {
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    void firstStartCreatesStandard()
    {
        const int boxesBefore = MessageBox::shownCount();
        MainWindow window;

        QSettings file = UserFile();
        QVERIFY(file.childGroups().contains("SOFTWARE"));
        QCOMPARE(file.value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("Standard"));
        QCOMPARE(file.value("SOFTWARE/Wendrix/Maschinen/Standard/Options/BreakDelay").toInt(), 20);
        QVERIFY(file.contains("SOFTWARE/Wendrix/Maschinen/Standard/ComPort/Baud"));
        const QString root = env->home() + "/Werkstatt/Standard";
        for (const QString &folder : {root, root + "/Quelle", root + "/Gruppe"})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));

        QCOMPARE(window.profile().MachineName, QStringLiteral("Standard"));
        QCOMPARE(window.profile().SourcePath, root + "/Quelle");
        QCOMPARE(Items(MachineCombo(window)), QStringList{"Standard"});
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("Standard"));
        QCOMPARE(window.statusText(StatusPanel::Activity), QStringLiteral("Protokoll gestartet"));
        QCOMPARE(window.statusText(StatusPanel::Detail), QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("Wendrix"));
        QVERIFY(!QFile::exists(window.profile().LogbookFile)); // no logbook line at start
        QCOMPARE(MessageBox::shownCount(), boxesBefore);

        // 748 by 553, centred on the screen with its frame: nothing stored yet.
        QCOMPARE(window.size(), QSize(748, 553));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((window.geometry().marginsAdded(WindowPlacement::TypicalFrame).center() - screenCentre)
                    .manhattanLength() <= 2);
    }

    void startupMachineIsLoaded()
    {
        StoreMachine("Standard", 2400, "/std");
        StoreMachine("FRAES1", 9600, "/fraes");
        StoreMachine("drehen", 4800, "/dreh");
        SetStartupMachine("FRAES1");

        MainWindow window;
        QCOMPARE(window.profile().MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(window.profile().Baud, 9600);
        QCOMPARE(window.profile().SourcePath, QStringLiteral("/fraes"));
        QCOMPARE(Items(MachineCombo(window)), (QStringList{"drehen", "FRAES1", "Standard"}));
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("FRAES1"));
    }

    // A Startup machine whose keys are gone: its name is used and written back, and the
    // profile keeps what it had before the reads: empty texts and zeros.
    void deletedMachineKeepsPreviousValues()
    {
        StoreMachine("Standard", 19200, "/std");
        SetStartupMachine("GONE");

        MainWindow window;
        QCOMPARE(window.profile().MachineName, QStringLiteral("GONE"));
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("GONE"));
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("GONE"));
        QCOMPARE(window.profile().Baud, 0);
        QCOMPARE(window.profile().SourcePath, QString());
        QVERIFY(window.profile().LogbookFile.endsWith("GONE.txt")); // derived values follow the name
        QCOMPARE(window.statusText(StatusPanel::Activity), QStringLiteral("Protokoll gestartet"));
    }

    // A value missing from the store: its message is shown, and the start still runs to its end.
    void failedReadIsShownAndStartGoesOn_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("Options") << "Options/StartDelay"
                                 << "Failed to get data for 'StartDelay'";
        QTest::newRow("ComPort") << "ComPort/Baud"
                                 << "Failed to get data for 'Baud'";
    }
    void failedReadIsShownAndStartGoesOn()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        StoreMachine("Standard", 2400, "/std");
        SetStartupMachine("Standard");
        UserFile().remove("SOFTWARE/Wendrix/Maschinen/Standard/" + value);

        const int boxesBefore = MessageBox::shownCount();
        MainWindow window;
        QCOMPARE(MessageBox::shownCount(), boxesBefore + 1);
        QCOMPARE(MessageBox::lastText(), message);
        QVERIFY(!window.profile().LogbookFile.isEmpty());
        QCOMPARE(window.statusText(StatusPanel::Activity), QStringLiteral("Protokoll gestartet"));
    }

    void closingWritesTheLastLogbookLine()
    {
        auto window = std::make_unique<MainWindow>();
        const QString logbook = window->profile().LogbookFile;
        QVERIFY(window->close());
        const QString text = Cp1252::decode(FileBytes(logbook));
        static const QRegularExpression line(
            R"(^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d \[A\] Protokoll beendet\r\n$)");
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    }

    // Texts changed faster than the panels repaint: the program reads back the latest text at
    // once, the panel is not repainted for every change, and it shows the latest text shortly.
    void statusPanelsShowTheLatestTexts()
    {
        MainWindow window;
        auto *detail = window.findChild<ElidedLabel *>(QStringLiteral("statusPanel2"));
        QVERIFY(detail);
        const QString latest = QStringLiteral("N10000 G1 X5");
        for (int line = 1; line <= 1000; ++line)
            window.showStatus(StatusPanel::Detail, QStringLiteral("N%1 G1 X5").arg(line * 10));
        QCOMPARE(window.statusText(StatusPanel::Detail), latest);
        QVERIFY(detail->text() != latest);
        QTRY_COMPARE(detail->text(), latest);
    }

    // A machine flooding the line changes the texts with every line: the panels show them at
    // most about ten times a second, the last text always, and the status bar is never laid
    // out again for a new text.
    void statusTextsAtAHumanRateWithoutNewLayout()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(1500); // the texts of the start are shown, the port watch has looked at the port
        auto *statusBar = window.findChild<QWidget *>(QStringLiteral("statusBar"));
        auto *detail = window.findChild<ElidedLabel *>(QStringLiteral("statusPanel2"));
        struct Counter : QObject
        {
            int layouts = 0;
            int paints = 0;
            QObject *bar = nullptr;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (watched == bar && event->type() == QEvent::LayoutRequest)
                    ++layouts;
                if (watched != bar && event->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        counter.bar = statusBar;
        statusBar->installEventFilter(&counter);
        detail->installEventFilter(&counter);
        const QRect before = detail->geometry();
        QElapsedTimer clock;
        clock.start();
        int line = 0;
        while (clock.elapsed() < 1000) { // a second of lines, each with its own text
            window.showStatus(StatusPanel::Detail,
                              QStringLiteral("N%1 G1 X5 Y%2").arg(++line * 10).arg(QString(line % 40, '7')));
            QCoreApplication::processEvents();
        }
        const QString last = window.statusText(StatusPanel::Detail);
        QTRY_COMPARE(detail->text(), last);
        QVERIFY2(line > 100, qPrintable(QString::number(line)));
        QVERIFY2(counter.paints <= 13, qPrintable(QString::number(counter.paints)));
        QCOMPARE(counter.layouts, 0);
        QCOMPARE(detail->geometry(), before);
    }

    // A long path in the detail panel is shortened in the middle; the window keeps its size.
    void longPathDoesNotWidenTheWindow()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize before = window.size();
        const QString path = QStringLiteral("/home/otto/Werkstatt/") + QString(40, 'X') +
                             QStringLiteral("/Quelle/") + QString(30, 'Y') + QStringLiteral("/O1000.nc");
        window.showStatus(StatusPanel::Detail, path);
        auto *detail = window.findChild<ElidedLabel *>(QStringLiteral("statusPanel2"));
        QTRY_COMPARE(detail->text(), path);
        QApplication::processEvents();
        QCOMPARE(window.size(), before);
        const QString shown = detail->shownText();
        QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral("O1000.nc")) &&
                     shown.startsWith(QStringLiteral("/home/")),
                 qPrintable(shown));
    }

    void stateSurvivesCloseAndNewStart()
    {
        StoreMachine("Standard", 2400, "/std");
        StoreMachine("FRAES1", 9600, "/fraes");
        SetStartupMachine("Standard");
        const QRect geometry(100, 120, 600, 450); // on the offscreen screen, whole
        {
            MainWindow window;
            QVERIFY(Action(window, "showRulesAction")->isChecked()); // initial marks of a first start
            QVERIFY(Action(window, "simpleBrowserAction")->isChecked());
            window.setGeometry(geometry);
            Action(window, "showRulesAction")->setChecked(false);
            Action(window, "showLineNumbersAction")->setChecked(true);
            Action(window, "makeBackupAction")->setChecked(true);
            Action(window, "simpleBrowserAction")->setChecked(false);
            MachineCombo(window)->setEditText("FRAES1"); // typed, not chosen: no switch
            QVERIFY(window.close());
        }
        MainWindow window;
        QCOMPARE(window.geometry(), geometry);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QVERIFY(!Action(window, "showRulesAction")->isChecked());
        QVERIFY(Action(window, "showLineNumbersAction")->isChecked());
        QVERIFY(Action(window, "makeBackupAction")->isChecked());
        QVERIFY(!Action(window, "simpleBrowserAction")->isChecked());
        // The list shows the machine in use, not a text typed into it.
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("Standard"));
        QCOMPARE(window.profile().MachineName, QStringLiteral("Standard"));
        QCOMPARE(window.profile().Baud, 2400);
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("Standard"));
    }

    void maximisedStateSurvives()
    {
        {
            MainWindow window;
            window.setGeometry(50, 60, 700, 500);
            window.setWindowState(Qt::WindowMaximized);
            QVERIFY(window.close());
        }
        MainWindow window;
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }

    // A position on no screen (a monitor that is gone) and unreadable marks fall back to
    // the window's own values, so the window is always to be seen.
    void unusableStoredStateIsIgnored()
    {
        QSettings file = UserFile();
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Left", -5000);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Top", -5000);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Width", 700);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Height", 500);
        file.setValue("SOFTWARE/Wendrix/Main/Options/smLinien.Checked", "ja");
        file.sync();
        MainWindow window;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(window.geometry().center()));
        QVERIFY(Action(window, "showRulesAction")->isChecked());
    }

    // A place stored on a larger screen: the window is made to fit the screen it lands on,
    // frame and status bar included; and it can be made small enough for 1280 by 1024 at a
    // scale factor of 2 (640 by 512).
    void storedPlaceLargerThanTheScreenIsFitted()
    {
        QSettings file = UserFile();
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Left", 300);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Top", 200);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Width", 3000);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Height", 2000);
        file.sync();
        MainWindow window;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(window.geometry().marginsAdded(WindowPlacement::TypicalFrame)),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())));
        const QSize smallest = window.minimumSizeHint();
        QVERIFY2(smallest.width() <= 632 && smallest.height() <= 478,
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
    }

    // Every button and field of the two bars says in German what it does; no button shows
    // an empty picture.
    void everyControlHasATooltipAndEveryButtonAPicture()
    {
        MainWindow window;
        for (const char *bar : {"toolBar", "actionBar"}) {
            const auto controls = window.findChild<QWidget *>(QLatin1String(bar))->findChildren<QWidget *>();
            for (const QWidget *control : controls) {
                if (control->objectName().isEmpty() || !control->isWidgetType() ||
                    control->parentWidget()->objectName() != QLatin1String(bar))
                    continue;
                QVERIFY2(!control->toolTip().trimmed().isEmpty(), qPrintable(control->objectName()));
                if (auto *button = qobject_cast<const QToolButton *>(control);
                    button && button->objectName() != QLatin1String("sendButton"))
                    QVERIFY2(!button->icon().pixmap(32, 32).isNull(), qPrintable(button->objectName()));
            }
        }
        // The port indicator says what the line is doing.
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("PortIndicator"))->toolTip().isEmpty());
    }

    // F2 is grabbed system-wide for the renumbering; in another window of the program (the
    // file selection window renames with it) it goes to that window's focused control.
    void hotKeyF2BelongsToTheActiveDialog()
    {
        MainWindow window;
        window.show();
        QDialog dialog(&window);
        auto *field = new QLineEdit(&dialog);
        int f2Presses = 0;
        struct KeyCounter : QObject
        {
            int &count;
            KeyCounter(int &c, QObject *parent) : QObject(parent), count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2)
                    ++count;
                return false;
            }
        };
        field->installEventFilter(new KeyCounter(f2Presses, field));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        window.onHotKey(Qt::Key_F2);
        QCOMPARE(f2Presses, 1);
    }

    // A second start of the program: the window comes back from the task bar.
    void bringToFrontRestoresAMinimizedWindow()
    {
        MainWindow window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        window.bringToFront();
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        MainWindow hidden; // not shown yet: shown
        hidden.bringToFront();
        QVERIFY(hidden.isVisible());
    }

    // The menu as the operator knows it: captions in order, "-" for a separator.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entries");
        QTest::newRow("Datei") << "fileMenu"
                               << "Erstellen|Laden  |Speichern|Sichern|-|Stanzen    F1|Senden ab Zeile "
                                  "…|Senden ab Satz …|Drucken|-|"
                                  "Einfügen|Löschen|Versionen …|-|Logbuch anzeigen";
        QTest::newRow("Bearbeiten") << "editMenu"
                                    << "Rückgängig|Wiederherstellen|-|Satznummern erneuern|Leerzeichen "
                                       "entfernen|-|Bearbeiten freigeben|-|Linien zeichnen|Zeilennummer "
                                       "anzeigen|Syntaxhervorhebung|-|"
                                       "Zeilen kopieren|Zeilen einfügen|-|Sicherung erstellen|-|Werkzeugweg";
        QTest::newRow("findAction") << "searchMenu"
                                    << "Suchen ..|Weiter suchen|Ersetzen|-|Gehe zu Zeile ..";
        QTest::newRow("Maschine") << "machineMenu"
                                  << "Definieren|Entfernen|-|Maschinen|Leitungsmonitor";
        QTest::newRow("Einstellungen") << "settingsMenu"
                                       << "Protokoll ..|-|Schnittstelle ..|-|Programm ..|Einfacher Browser";
        QTest::newRow("Info") << "infoMenu"
                              << "Version";
    }
    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entries);
        MainWindow window;
        auto *m = window.findChild<QMenu *>(menu);
        QVERIFY(m);
        QStringList captions;
        for (const QAction *a : m->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove('&'));
        QCOMPARE(captions.join('|'), entries);
        QVERIFY(window.menuBar()->actions().contains(m->menuAction()));
    }

    // Every menu and every item has an Alt letter, and no two in one menu share theirs, so
    // that the whole menu is at hand from the keyboard.
    void everyMenuEntryHasItsOwnAltLetter()
    {
        MainWindow window;
        auto letters = [](const QList<QAction *> &actions, const QString &where) {
            QSet<QChar> seen;
            for (const QAction *a : actions) {
                if (a->isSeparator())
                    continue;
                const QString text = a->text();
                const qsizetype at = text.indexOf('&');
                QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(where + ": " + text));
                const QChar letter = text.at(at + 1).toLower();
                QVERIFY2(!seen.contains(letter), qPrintable(where + ": " + text));
                seen.insert(letter);
            }
        };
        letters(window.menuBar()->actions(), QStringLiteral("Menüleiste"));
        for (const QAction *top : window.menuBar()->actions())
            letters(top->menu()->actions(), top->text());
    }

    void menuShortcutsAndStates()
    {
        MainWindow window;
        const struct
        {
            const char *name;
            QKeySequence keys;
        } shortcuts[] = {
            {"renumberAction", QKeySequence(Qt::Key_F2)},
            {"copyLinesAction", QKeySequence("Ctrl+C")},
            {"pasteLinesAction", QKeySequence("Ctrl+V")},
            {"findAction", QKeySequence("Ctrl+F")},
            {"findNextAction", QKeySequence(Qt::Key_F3)},
            {"replaceAction", QKeySequence("Ctrl+R")},
            {"undoAction", QKeySequence("Ctrl+Z")},
            {"redoAction", QKeySequence("Ctrl+Y")},
            {"goToLineAction", QKeySequence("Ctrl+G")},
            {"sendAction", QKeySequence()}, // F1 is the system-wide hot key only
            {"saveInPlaceAction", QKeySequence("Ctrl+S")},
            {"editingAction", QKeySequence("Ctrl+E")},
        };
        for (const auto &s : shortcuts)
            QCOMPARE(Action(window, s.name)->shortcut(), s.keys);
        QVERIFY(!Action(window, "removeBlanksAction")->isEnabled());
        for (const char *name : {"showRulesAction", "showLineNumbersAction", "syntaxHighlightingAction",
                                 "makeBackupAction", "simpleBrowserAction"})
            QVERIFY2(Action(window, name)->isCheckable(), name);
        QVERIFY(Action(window, "syntaxHighlightingAction")->isChecked());
        QVERIFY(!Action(window, "showLineNumbersAction")->isChecked());
        QVERIFY(!Action(window, "makeBackupAction")->isChecked());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
