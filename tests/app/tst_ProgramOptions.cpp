/*
 * Checks ProgramOptions::parse against a table of command lines. Each row gives the arguments,
 * whether a display is present, and the expected mode, exit code and start of the printed text.
 * The parse slot also checks two derived flags: checkOnly is set only when --pruefen comes with
 * the service mode, and printToError is set exactly when the exit code is non-zero. helpAndVersion
 * checks the help's content and the version format on their own.
 */
#include "app/ProgramOptions.h"

#include <QtTest>

// The command line: each option, what is refused, and the window without a desktop.
class TestProgramOptions : public QObject
{
    Q_OBJECT
    using Mode = ProgramOptions::Mode;

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("textStart");
        const auto row = [](const char *name, QStringList arguments, bool display, Mode mode, int code,
                            const QString &text) {
            // Each row gets the program name put in front as argument zero, so rows list only the
            // options. The mode is stored as an int because its column is declared as int.
            QTest::newRow(name) << (QStringList{"wendrix"} + arguments) << display << int(mode) << code
                                << text;
        };
        row("no option: the window", {}, true, Mode::Window, 0, QString());
        row("the service", {"--dienst"}, true, Mode::Service, 0, QString());
        row("the service needs no display", {"--dienst"}, false, Mode::Service, 0, QString());
        row("the service's check", {"--dienst", "--pruefen"}, false, Mode::Service, 0, QString());
        row("a check without the service", {"--pruefen"}, true, Mode::Print, 2, "--pruefen gilt nur");
        row("help", {"--help"}, true, Mode::Print, 0, "Aufruf: wendrix [Option]");
        row("short help", {"-h"}, false, Mode::Print, 0, "Aufruf: wendrix [Option]");
        row("version", {"--version"}, false, Mode::Print, 0, "Wendrix ");
        row("a typo of --dienst", {"--dinst"}, true, Mode::Print, 2, "Unbekannte Option: --dinst");
        row("a file name", {"O1000.nc"}, true, Mode::Print, 2, "Unbekanntes Argument: O1000.nc");
        row("Qt's own options pass", {"-platform", "offscreen", "-reverse"}, true, Mode::Window, 0,
            QString());
        // Without a display the window cannot start, so an empty command line becomes a printed
        // message with exit code 1. The service rows above run without a display.
        row("no desktop for the window", {}, false, Mode::Print, 1, "Wendrix braucht für sein Fenster");
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, mode);
        QFETCH(int, exitCode);
        QFETCH(QString, textStart);
        const ProgramOptions options = ProgramOptions::parse(arguments, display);
        QCOMPARE(int(options.mode), mode);
        QCOMPARE(options.exitCode, exitCode);
        QVERIFY2(options.text.startsWith(textStart), qPrintable(options.text));
        QCOMPARE(options.checkOnly, arguments.contains("--pruefen") && mode == int(Mode::Service));
        QCOMPARE(options.printToError, exitCode != 0);
    }

    // The help names the service and what it does; the version is the project's.
    void helpAndVersion()
    {
        const QString help = ProgramOptions::parse({"wendrix", "--help"}, true).text;
        QVERIFY(help.contains("--dienst") && help.contains("--pruefen") && help.contains("Immer bereit"));
        // The version text must begin with the program name followed by a major.minor number, such
        // as "Wendrix 1.4".
        QVERIFY(ProgramOptions::versionText().contains(QRegularExpression("^Wendrix \\d+\\.\\d+")));
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_ProgramOptions.moc"
