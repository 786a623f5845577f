#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program: the window (no option), the service
// ("--dienst"), or a text to print and an exit code (help, version, a refused option, no
// desktop for the window). Qt's own options (-platform, -style, …) pass through to Qt.
struct ProgramOptions
{
    enum class Mode { Window, Service, Print };
    Mode mode = Mode::Window;
    // With Mode::Service: check the always-on machines and their lines, then end.
    bool checkOnly = false;
    // What to print in Mode::Print, and the code the program exits with then.
    QString text;
    int exitCode = 0;
    bool printToError = false; // on stderr rather than stdout

    // `arguments` as main() gets them, the program's name first. `hasDisplay` tells whether a
    // window can be shown at all (see displayAvailable).
    static ProgramOptions parse(const QStringList &arguments, bool hasDisplay);
    // Whether this session has a desktop for a window: a display, or a Qt platform chosen
    // that needs none (offscreen, for tests).
    static bool displayAvailable();
    // "Wendrix <version>".
    static QString versionText();
};
