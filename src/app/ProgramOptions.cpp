/*
 * Turns the command line into a ProgramOptions. parse registers the program's options and Qt's
 * own, then decides in a fixed order: a refusal, help, version, the service, a missing display,
 * and finally the window. Every printing outcome carries its text, its exit code and whether it
 * goes to stderr. displayAvailable derives parse's hasDisplay from the environment. versionText
 * feeds both the version output and the help's last line.
 */
#include "app/ProgramOptions.h"

#include <QCommandLineParser>

namespace {

// The options Qt's application object takes itself; they are not refused.
const char *const QtValueOptions[] = {"platform",        "platformpluginpath",
                                      "platformtheme",   "plugin",
                                      "qwindowgeometry", "qwindowicon",
                                      "qwindowtitle",    "style",
                                      "stylesheet",      "session",
                                      "display",         "geometry"};
// Unlike the names above, which are registered with a value name so that they take a value, these
// are plain flags.
const char *const QtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The help ends with a blank line and the version line.
QString helpText()
{
    return QStringLiteral(
               "Aufruf: wendrix [Option]\n"
               "\n"
               "Ohne Option öffnet Wendrix sein Fenster: Programme senden, empfangen, bearbeiten,\n"
               "umnummerieren und drucken, eine Maschine nach der anderen.\n"
               "\n"
               "Optionen:\n"
               "  --dienst     bedient alle Maschinen mit „Immer bereit“ ohne Fenster und ohne\n"
               "               Bildschirm (Empfang, Anfragen, Logbuch); jedes Ereignis als eine\n"
               "               Zeile auf der Standardausgabe. So startet ihn die systemd-Einheit.\n"
               "  --dienst --pruefen\n"
               "               prüft die Maschinen mit „Immer bereit“: Einstellungen und\n"
               "               Schnittstellen, was der Dienst bedienen würde; öffnet die Leitungen\n"
               "               kurz und endet. Exit-Code 0, wenn jede Leitung offen war.\n"
               "  --version    zeigt die Version\n"
               "  -h, --help   zeigt diese Hilfe\n") +
           QStringLiteral("\n") + ProgramOptions::versionText() + QStringLiteral("\n");
}

} // namespace

QString ProgramOptions::versionText()
{
    // WENDRIX_VERSION has to expand to a string literal, because it is joined to the preceding
    // literal as an adjacent literal.
    return QStringLiteral("Wendrix " WENDRIX_VERSION);
}

bool ProgramOptions::displayAvailable()
{
#ifdef Q_OS_LINUX
    // On Linux, a QT_QPA_PLATFORM starting with something other than xcb or wayland counts as
    // needing no display. The test is a prefix, so "wayland-egl" still goes on to the DISPLAY and
    // WAYLAND_DISPLAY test. Other systems always report a display.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true; // offscreen, minimal, vnc, …: no display needed
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
#else
    return true;
#endif
}

ProgramOptions ProgramOptions::parse(const QStringList &arguments, bool hasDisplay)
{
    QCommandLineParser parser;
    // In this mode a single-dash word such as "-dienst" or Qt's "-platform" is read as the long
    // option of that name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption service(QStringLiteral("dienst"));
    const QCommandLineOption check(QStringLiteral("pruefen"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption help(
        QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
    parser.addOption(service);
    parser.addOption(check);
    parser.addOption(version);
    parser.addOption(help);
    // Qt's options are registered only so that the parser does not report them as unknown; parse
    // never reads their values.
    for (const char *name : QtValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("wert")));
    for (const char *name : QtFlagOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    ProgramOptions options;
    // Fills the options for a message on stderr with exit code 2 and a pointer to the help, and
    // returns them. Each caller returns that result at once.
    const auto refuse = [&options](const QString &text) {
        options.mode = Mode::Print;
        options.text = text + QStringLiteral("\nHilfe: wendrix --help\n");
        options.exitCode = 2;
        options.printToError = true;
        return options;
    };
    // Only the first unknown option is named: "wendrix --foo --bar" yields "Unbekannte Option:
    // --foo". Other failures, such as a value option given without its value, report the parser's
    // own error text.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(QStringLiteral("Unbekannte Option: --%1").arg(unknown.first()));
        return refuse(QStringLiteral("Fehlerhafte Option: %1").arg(parser.errorText()));
    }
    // Any positional argument is refused as well; only the first one is named.
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unbekanntes Argument: %1").arg(parser.positionalArguments().first()));
    // Help is tested before version and before the modes. So "--dienst --help" prints the help
    // with exit code 0 on stdout.
    if (parser.isSet(help)) {
        options.mode = Mode::Print;
        options.text = helpText();
        return options;
    }
    if (parser.isSet(version)) {
        options.mode = Mode::Print;
        options.text = versionText() + QStringLiteral("\n");
        return options;
    }
    // --pruefen alone is refused; together with --dienst it only sets checkOnly.
    if (parser.isSet(check) && !parser.isSet(service))
        return refuse(QStringLiteral("--pruefen gilt nur zusammen mit --dienst"));
    // The service is chosen whatever hasDisplay says, since it shows no window.
    if (parser.isSet(service)) {
        options.mode = Mode::Service;
        options.checkOnly = parser.isSet(check);
        return options;
    }
    // Only the window needs a display. Without one the result is a stderr message with code 1;
    // with one, the defaults remain, which means Mode::Window and code 0.
    if (!hasDisplay) {
        options.mode = Mode::Print;
        options.text =
            QStringLiteral("Wendrix braucht für sein Fenster eine Arbeitsoberfläche (keine Anzeige "
                           "gefunden: DISPLAY und WAYLAND_DISPLAY sind leer).\n"
                           "Ohne Bildschirm bedient \"wendrix --dienst\" die Maschinen mit „Immer "
                           "bereit“.\n");
        options.exitCode = 1;
        options.printToError = true;
    }
    return options;
}
