/*
 * Drives the main window TMainApp in a fresh TestEnvironment for each test, with message boxes
 * answered OK automatically and counted. The helpers in the anonymous namespace write machine
 * profiles and the startup machine into the user settings through the ProfileStore functions.
 * Other helpers find actions and the machine combo box by object name. Tests cover the first
 * start, which profile is loaded, failed reads, the logbook line on close, the status panels,
 * stored window state and marks, and the menus, tooltips and shortcuts.
 */
#include "TestEnvironment.h"
#include "app/ElidedLabel.h"
#include "app/WendrixMain.h"
#include "library/Cp1252.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Opens the same user-scope native settings that the program writes under organisation and
// application Wendrix, so tests can read and edit its keys directly. Each call returns a new
// object.
QSettings UserFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Wendrix"));
}

// A stored machine whose values differ from the defaults, so that a test sees which was loaded.
void StoreMachine(const QString &name, int baud, const QString &sourcePath)
{
    MachineProfile p;
    // Defaults come first so the profile is complete. Only baud and source path are then made
    // distinct, and both the Options and the ComPort group are written under the machine's key
    // paths.
    SetProfileDefaults(p, name);
    p.Baud = baud;
    p.SourcePath = sourcePath;
    WriteOptionsGroup(p, SettingsRoot::User, OptionsKeyPath(name));
    WriteComPortGroup(p, SettingsRoot::User, ComPortKeyPath(name));
}

void SetStartupMachine(const QString &name)
{
    MachineProfile p;
    // Only the name is set, because WriteStartupMachine is given a profile whose other values are
    // left as constructed.
    p.MachineName = name;
    WriteStartupMachine(p, SettingsRoot::User);
}

QAction *Action(QWidget &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(name));
    // A missing action ends the whole test run through qFatal instead of returning null, so
    // callers use the result directly.
    if (!action)
        qFatal("no action %s", name);
    return action;
}

QComboBox *MachineCombo(QWidget &window)
{
    return window.findChild<QComboBox *>(QStringLiteral("cbMaschine"));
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
    // An absent or unreadable file gives an empty array, which makes the logbook pattern fail with
    // the empty text shown.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWendrixMain : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        // Each test gets a new environment before any window exists, and MessageBox answers OK so
        // that no box blocks a test. cleanup undoes both in reverse order.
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
        // Counting boxes before construction lets the test assert that the first start shows none.
        const int boxesBefore = MessageBox::shownCount();
        TMainApp window;

        QSettings file = UserFile();
        // Constructing the window alone must have created the Standard machine: the startup entry,
        // an Options value with its default BreakDelay of 20, and a ComPort baud key.
        QVERIFY(file.childGroups().contains("SOFTWARE"));
        QCOMPARE(file.value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("Standard"));
        QCOMPARE(file.value("SOFTWARE/Wendrix/Maschinen/Standard/Options/BreakDelay").toInt(), 20);
        QVERIFY(file.contains("SOFTWARE/Wendrix/Maschinen/Standard/ComPort/Baud"));
        const QString root = env->home() + "/Werkstatt/Standard";
        // The machine's folder and its Quelle and Gruppe subfolders must exist under the test
        // home.
        for (const QString &folder : {root, root + "/Quelle", root + "/Gruppe"})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));

        QCOMPARE(window.Profile.MachineName, QStringLiteral("Standard"));
        QCOMPARE(window.Profile.SourcePath, root + "/Quelle");
        // The combo lists machine names in capitals, so Standard appears as STANDARD.
        QCOMPARE(Items(MachineCombo(window)), QStringList{"STANDARD"});
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("STANDARD"));
        QCOMPARE(window.StatusPanel(1), QStringLiteral("Protokoll gestartet"));
        QCOMPARE(window.StatusPanel(2), QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("Wendrix"));
        QVERIFY(!QFile::exists(window.Profile.LogbookFile)); // no logbook line at start
        QCOMPARE(MessageBox::shownCount(), boxesBefore);

        // 748 by 553, centred on the screen: nothing stored yet.
        QCOMPARE(window.size(), QSize(748, 553));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows at most two pixels of Manhattan distance between the window's centre and the
        // centre of the available screen area.
        QVERIFY((window.geometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void startupMachineIsLoaded()
    {
        StoreMachine("Standard", 2400, "/std");
        // Three machines with distinct baud rates are stored. The startup entry picks FRAES1, so
        // 9600 and /fraes prove which one was read.
        StoreMachine("FRAES1", 9600, "/fraes");
        StoreMachine("drehen", 4800, "/dreh");
        SetStartupMachine("FRAES1");

        TMainApp window;
        QCOMPARE(window.Profile.MachineName, QStringLiteral("FRAES1"));
        QCOMPARE(window.Profile.Baud, 9600);
        QCOMPARE(window.Profile.SourcePath, QStringLiteral("/fraes"));
        // The combo shows the names in capitals whatever their stored case, and in sorted order,
        // so drehen comes first as DREHEN.
        QCOMPARE(Items(MachineCombo(window)), (QStringList{"DREHEN", "FRAES1", "STANDARD"}));
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("FRAES1"));
    }

    // A Startup machine whose keys are gone: its name is used and written back, and the
    // profile keeps what it had before the reads: empty texts and zeros.
    void deletedMachineKeepsPreviousValues()
    {
        StoreMachine("Standard", 19200, "/std");
        SetStartupMachine("GONE");

        TMainApp window;
        QCOMPARE(window.Profile.MachineName, QStringLiteral("GONE"));
        // The missing machine's name is written back as the startup machine rather than being
        // replaced by Standard.
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("GONE"));
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("GONE"));
        QCOMPARE(window.Profile.Baud, 0);
        QCOMPARE(window.Profile.SourcePath, QString());
        QVERIFY(window.Profile.LogbookFile.endsWith("GONE.txt")); // derived values follow the name
        QCOMPARE(window.StatusPanel(1), QStringLiteral("Protokoll gestartet"));
    }

    // A value missing from the store: its message is shown, and the start still runs to its end.
    void failedReadIsShownAndStartGoesOn_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each row removes one key of the stored machine. The expected box text names only the
        // key, without its group.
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
        // The key is removed after storing, so every other value of the machine is present and
        // only this one read fails.
        UserFile().remove("SOFTWARE/Wendrix/Maschinen/Standard/" + value);

        const int boxesBefore = MessageBox::shownCount();
        TMainApp window;
        // Exactly one box is expected. The logbook path and the status text then show that the
        // start went on past the failed read.
        QCOMPARE(MessageBox::shownCount(), boxesBefore + 1);
        QCOMPARE(MessageBox::lastText(), message);
        QVERIFY(!window.Profile.LogbookFile.isEmpty());
        QCOMPARE(window.StatusPanel(1), QStringLiteral("Protokoll gestartet"));
    }

    void closingWritesTheLastLogbookLine()
    {
        auto window = std::make_unique<TMainApp>();
        // The logbook path is taken before closing, because the close writes the last line to that
        // file.
        const QString logbook = window->Profile.LogbookFile;
        QVERIFY(window->close());
        // The file is decoded as Windows-1252. The pattern allows exactly one line: a two-digit
        // date and time, the [A] tag, the closing text and a CRLF ending.
        const QString text = Cp1252::Decode(FileBytes(logbook));
        static const QRegularExpression line(
            R"(^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d \[A\] Protokoll beendet\r\n$)");
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    }

    // Texts changed faster than the panels repaint: the program reads back the latest text at
    // once, the panel is not repainted for every change, and it shows the latest text shortly.
    void statusPanelsShowTheLatestTexts()
    {
        TMainApp window;
        auto *detail = window.findChild<QLabel *>(QStringLiteral("StatusPanel2"));
        QVERIFY(detail);
        const QString latest = QStringLiteral("N10000 G1 X5");
        for (int line = 1; line <= 1000; ++line)
            window.SetStatusPanel(2, QStringLiteral("N%1 G1 X5").arg(line * 10));
        // StatusPanel returns the newest text at once, while the label still shows an older one.
        // QTRY_COMPARE then waits until the deferred repaint shows the latest.
        QCOMPARE(window.StatusPanel(2), latest);
        QVERIFY(detail->text() != latest);
        QTRY_COMPARE(detail->text(), latest);
    }

    // A long path in the detail panel is shortened in the middle; the window keeps its size.
    void longPathDoesNotWidenTheWindow()
    {
        TMainApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize before = window.size();
        // A path much longer than the panel: 40 X and 30 Y characters sit between a known start
        // and a known end.
        const QString path = QStringLiteral("/home/otto/Werkstatt/") + QString(40, 'X') +
                             QStringLiteral("/Quelle/") + QString(30, 'Y') + QStringLiteral("/O1000.nc");
        window.SetStatusPanel(2, path);
        auto *detail = window.findChild<ElidedLabel *>(QStringLiteral("StatusPanel2"));
        QTRY_COMPARE(detail->text(), path);
        // Pending layout events are processed before the size check, so any widening of the window
        // would show.
        QApplication::processEvents();
        QCOMPARE(window.size(), before);
        const QString shown = detail->shownText();
        // U+2026 is the horizontal ellipsis. The shown text keeps both ends of the path and drops
        // its middle.
        QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral("O1000.nc")) &&
                     shown.startsWith(QStringLiteral("/home/")),
                 qPrintable(shown));
    }

    void stateSurvivesCloseAndNewStart()
    {
        StoreMachine("Standard", 2400, "/std");
        StoreMachine("FRAES1", 9600, "/fraes");
        SetStartupMachine("Standard");
        // A geometry different from the centred default, so the second window proves that it was
        // restored.
        const QRect geometry(100, 120, 800, 600);
        {
            TMainApp window;
            QVERIFY(Action(window, "smLinien")->isChecked()); // initial marks of a first start
            QVERIFY(Action(window, "mBrowser")->isChecked());
            window.setGeometry(geometry);
            Action(window, "smLinien")->setChecked(false);
            Action(window, "smZeilennummer")->setChecked(true);
            Action(window, "smBackup")->setChecked(true);
            Action(window, "mBrowser")->setChecked(false);
            // Only the combo's edit text changes. The profile stays on Standard, as checked after
            // the restart.
            MachineCombo(window)->setEditText("FRAES1");
            // Closing stores the geometry, the marks and the shown machine name. The block ends
            // the first window before the second is built.
            QVERIFY(window.close());
        }
        TMainApp window;
        QCOMPARE(window.geometry(), geometry);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QVERIFY(!Action(window, "smLinien")->isChecked());
        QVERIFY(Action(window, "smZeilennummer")->isChecked());
        QVERIFY(Action(window, "smBackup")->isChecked());
        QVERIFY(!Action(window, "mBrowser")->isChecked());
        QCOMPARE(MachineCombo(window)->currentText(), QStringLiteral("FRAES1"));
        // Restoring the shown machine name does not switch the machine.
        QCOMPARE(window.Profile.MachineName, QStringLiteral("Standard"));
        QCOMPARE(window.Profile.Baud, 2400);
        // The startup entry is still Standard, so editing the combo wrote nothing to it.
        QCOMPARE(UserFile().value("SOFTWARE/Wendrix/Startup/Machine").toString(), QStringLiteral("Standard"));
    }

    void maximisedStateSurvives()
    {
        {
            TMainApp window;
            window.setGeometry(50, 60, 700, 500);
            // A normal geometry is set before maximising. After the restart only the maximised
            // flag is checked, not the geometry.
            window.setWindowState(Qt::WindowMaximized);
            QVERIFY(window.close());
        }
        TMainApp window;
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }

    // A position on no screen (a monitor that is gone) and unreadable marks fall back to
    // the window's own values, so the window is always to be seen.
    void unusableStoredStateIsIgnored()
    {
        QSettings file = UserFile();
        // The point -5000,-5000 lies on no screen, so the window must be placed with its centre on
        // the primary screen's available area.
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Left", -5000);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Top", -5000);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Width", 700);
        file.setValue("SOFTWARE/Wendrix/Main/Windows/Height", 500);
        // "ja" is not a readable boolean, so the mark keeps its default of checked.
        file.setValue("SOFTWARE/Wendrix/Main/Options/smLinien.Checked", "ja");
        // sync writes the keys out before the window reads them through its own settings object.
        file.sync();
        TMainApp window;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(window.geometry().center()));
        QVERIFY(Action(window, "smLinien")->isChecked());
    }

    // Every button and field of the two bars says in German what it does; no button shows
    // an empty picture.
    void everyControlHasATooltipAndEveryButtonAPicture()
    {
        TMainApp window;
        for (const char *bar : {"pnMenue", "pnAction"}) {
            const auto controls = window.findChild<QWidget *>(QLatin1String(bar))->findChildren<QWidget *>();
            for (const QWidget *control : controls) {
                // Only named widgets whose direct parent is the bar itself are checked. Unnamed
                // widgets and nested children are skipped.
                if (control->objectName().isEmpty() || !control->isWidgetType() ||
                    control->parentWidget()->objectName() != QLatin1String(bar))
                    continue;
                QVERIFY2(!control->toolTip().trimmed().isEmpty(), qPrintable(control->objectName()));
                // sbSendFile is exempt from the picture check. Every other tool button's icon must
                // render a non-null 32 by 32 pixmap.
                if (auto *button = qobject_cast<const QToolButton *>(control);
                    button && button->objectName() != QLatin1String("sbSendFile"))
                    QVERIFY2(!button->icon().pixmap(32, 32).isNull(), qPrintable(button->objectName()));
            }
        }
        // The port indicator says what the line is doing.
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("PortIndicator"))->toolTip().isEmpty());
    }

    // A second start of the program: the window comes back from the task bar.
    void bringToFrontRestoresAMinimizedWindow()
    {
        TMainApp window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        window.BringToFront();
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        TMainApp hidden; // not shown yet: shown
        hidden.BringToFront();
        QVERIFY(hidden.isVisible());
    }

    // The menu as the operator knows it: captions in order, "-" for a separator.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entries");
        // Captions are given with the ampersands removed. The trailing spaces in Laden and the F1
        // text in Stanzen are part of the captions.
        QTest::newRow("Datei") << "mmDatei"
                               << "Erstellen|Laden  |Speichern|-|Stanzen    F1|Drucken|-|Einfügen|Löschen|-|"
                                  "Logbuch anzeigen";
        QTest::newRow("Bearbeiten")
            << "mEditorRoot"
            << "Rückgängig|Wiederherstellen|-|Satznummern erneuern|Leerzeichen "
               "entfernen|-|Linien zeichnen|Zeilennummer anzeigen|Syntaxhervorhebung|-|"
               "Zeilen kopieren|Zeilen einfügen|-|Sicherung erstellen";
        QTest::newRow("Suchen") << "mmBearbeiten"
                                << "Suchen ..|Weiter suchen|Ersetzen|-|Gehe zu Zeile ..";
        QTest::newRow("Maschine") << "mmMaschine"
                                  << "Definieren|Entfernen";
        QTest::newRow("Einstellungen") << "mSchnittstelleRoot"
                                       << "Protokoll ..|-|Schnittstelle ..|-|Programm ..|Einfacher Browser";
        QTest::newRow("Info") << "Info1"
                              << "Version";
    }
    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entries);
        TMainApp window;
        auto *m = window.findChild<QMenu *>(menu);
        QVERIFY(m);
        QStringList captions;
        for (const QAction *a : m->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove('&'));
        QCOMPARE(captions.join('|'), entries);
        // The menu must also be attached to the menu bar, not only exist as a child of the window.
        QVERIFY(window.menuBar()->actions().contains(m->menuAction()));
    }

    // Every menu and every item has an Alt letter, and no two in one menu share theirs, so
    // that the whole menu is at hand from the keyboard.
    void everyMenuEntryHasItsOwnAltLetter()
    {
        TMainApp window;
        auto letters = [](const QList<QAction *> &actions, const QString &where) {
            QSet<QChar> seen;
            for (const QAction *a : actions) {
                if (a->isSeparator())
                    continue;
                const QString text = a->text();
                // The Alt letter is the character after the first ampersand. An ampersand at the
                // very end has no letter and fails the check.
                const qsizetype at = text.indexOf('&');
                QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(where + ": " + text));
                // Letters are compared in lower case, so F and f in one menu count as a clash.
                const QChar letter = text.at(at + 1).toLower();
                QVERIFY2(!seen.contains(letter), qPrintable(where + ": " + text));
                seen.insert(letter);
            }
        };
        letters(window.menuBar()->actions(), QStringLiteral("Menüleiste"));
        // The same check then runs on the entries of each top-level menu.
        for (const QAction *top : window.menuBar()->actions())
            letters(top->menu()->actions(), top->text());
    }

    void menuShortcutsAndStates()
    {
        TMainApp window;
        const struct
        {
            const char *name;
            QKeySequence keys;
        } shortcuts[] = {
            {"smSortieren", QKeySequence(Qt::Key_F2)},
            {"mToClipport", QKeySequence("Ctrl+C")},
            {"smPaste", QKeySequence("Ctrl+V")},
            {"Suchen", QKeySequence("Ctrl+F")},
            {"SucheWeiter", QKeySequence(Qt::Key_F3)},
            {"Ersetzen", QKeySequence("Ctrl+R")},
            {"smRueckgaengig", QKeySequence("Ctrl+Z")},
            {"smWiederherstellen", QKeySequence("Ctrl+Y")},
            {"smGeheZuZeile", QKeySequence("Ctrl+G")},
            {"smSenden", QKeySequence()}, // F1 is the system-wide hot key only
        };
        // Each listed action must have exactly that shortcut; an empty QKeySequence means no
        // shortcut.
        for (const auto &s : shortcuts)
            QCOMPARE(Action(window, s.name)->shortcut(), s.keys);
        // The action named CleearSpace must be disabled in a fresh window.
        QVERIFY(!Action(window, "CleearSpace")->isEnabled());
        for (const char *name : {"smLinien", "smZeilennummer", "smSyntax", "smBackup", "mBrowser"})
            QVERIFY2(Action(window, name)->isCheckable(), name);
        // These are the initial marks: syntax on, line numbers and backup off.
        QVERIFY(Action(window, "smSyntax")->isChecked());
        QVERIFY(!Action(window, "smZeilennummer")->isChecked());
        QVERIFY(!Action(window, "smBackup")->isChecked());
    }
};

QTEST_MAIN(TestWendrixMain)
#include "tst_WendrixMain.moc"
