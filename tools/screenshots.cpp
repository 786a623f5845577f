// Takes the README's pictures of the real windows: the main window with a program and an open
// port, the transfer configuration and the file selection window. Run through
// tools/screenshots, which gives it a home folder and settings of its own and a display.
//
//   wendrix_screenshots <folder for the PNG files>

#include "app/LogbookWindow.h"
#include "app/MainWindow.h"
#include "app/WendrixApplication.h"
#include "library/Logbook.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"
#include "selection/gui/ProgramFileChooser.h"
#include "transfer/ProgramRestart.h"
#include "transfer/gui/RestartHeaderDialog.h"
#include "transfer/gui/SerialSettingsDialog.h"
#include "transfer/gui/TransferSettingsDialog.h"
#include "versions/gui/CompareWindow.h"

#include <QAction>
#include <QComboBox>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <pty.h>

namespace {

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(QWidget *window, const QString &file)
{
    window->raise();
    window->activateWindow();
    Wait(600);
    if (!window->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

void WriteText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// Three machines; FRAES1 is current, its port a pseudo-terminal (an open line).
void PrepareWorkshop(const QString &device)
{
    for (const char *name : {"Standard", "FRAES1", "DREH2"}) {
        MachineProfile profile;
        setProfileDefaults(profile, QLatin1String(name));
        computeDerivedValues(profile);
        profile.ComPort = 1;
        profile.Baud = 9600;
        writeOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName));
        writeNumberingGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName));
        writeComPortGroup(profile, SettingsRoot::User, comPortKeyPath(profile.MachineName));
        if (profile.MachineName == QLatin1String("FRAES1")) {
            writeStartupMachine(profile, SettingsRoot::User);
            const QString source = profile.SourcePath;
            WriteText(source + QStringLiteral("/O1000.nc"),
                      "%\r\nO1000 (DECKEL 40X40)\r\nN10 G90 G54 G17\r\nN20 T1 M6\r\nN30 S2400 M3\r\n"
                      "N40 G0 X-5 Y-5 Z5\r\nN50 G1 Z-2 F200\r\nN60 X45 F400\r\nN70 Y45\r\nN80 X-5\r\n"
                      "N90 Y-5\r\nN100 G0 Z50 M5\r\nN110 M30\r\n%\r\n");
            WriteText(source + QStringLiteral("/O1001.nc"), "%\r\nO1001\r\nN10 G0 X0 Y0\r\nN20 M30\r\n%\r\n");
            WriteText(source + QStringLiteral("/O2000.nc"), "%\r\nO2000\r\nN10 T2 M6\r\nN20 M30\r\n%\r\n");
            WriteText(source + QStringLiteral("/WELLE2.nc"), "%\r\nO3000\r\nN10 G0 X0\r\nN20 M30\r\n%\r\n");
            const QDateTime morning = QDateTime::currentDateTime().addSecs(-3600);
            QDir().mkpath(profile.LogPath);
            appendToLogbook(profile.LogbookFile,
                            logbookLine(LogText::transmit(source + QStringLiteral("/O1000.nc")), morning));
            appendToLogbook(profile.LogbookFile, logbookLine(LogText::TransmitEnd, morning.addSecs(40)));
            appendToLogbook(profile.LogbookFile, logbookLine(LogText::ReceptionStart, morning.addSecs(900)));
            appendToLogbook(
                profile.LogbookFile,
                logbookLine(LogText::receptionEnd(QStringLiteral("O2000"), QStringLiteral("O2000.nc")),
                            morning.addSecs(930)));
        }
    }
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
              QStringLiteral("Wendrix"))
        .setValue(QStringLiteral("SOFTWARE/Wendrix/Ports/COM1"), device);
}

} // namespace

int main(int argc, char *argv[])
{
    WendrixApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wendrix_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QApplication::setApplicationName(QStringLiteral("Wendrix"));

    int master = -1, slave = -1;
    char device[256] = {};
    if (openpty(&master, &slave, device, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    PrepareWorkshop(QString::fromLocal8Bit(device));

    MainWindow window;
    window.resize(860, 560);
    window.show();
    Wait(1800); // the port watch opens the line
    window.openProgram(window.profile().SourcePath + QStringLiteral("/O1000.nc"));
    bool ok = Save(&window, folder + QStringLiteral("/hauptfenster.png"));

    // The toolpath beside the editor, the caret on the first cut.
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Werkzeugweg") && !action->isChecked())
            action->trigger();
    window.resize(1100, 560);
    Wait(1200); // interpreted in the background
    ok = Save(&window, folder + QStringLiteral("/werkzeugweg.png")) && ok;
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Werkzeugweg") && action->isChecked())
            action->trigger();
    window.resize(860, 560);

    // What the machine punched back against what was sent.
    const QString sent = window.profile().SourcePath + QStringLiteral("/O1000.nc");
    const QString back = window.profile().SourcePath + QStringLiteral("/O1000-zurueck.nc");
    QFile original(sent);
    original.open(QIODevice::ReadOnly);
    WriteText(back, original.readAll().replace("F200", "F150").replace("N70 Y45", "N70 Y45\r\nN75 X40"));
    CompareWindow compare(sent, QStringLiteral("O1000.nc (gesendet)"), back,
                          QStringLiteral("O1000-zurueck.nc (empfangen)"));
    compare.resize(900, 420);
    compare.show();
    Wait(800);
    ok = Save(&compare, folder + QStringLiteral("/vergleichen.png")) && ok;
    compare.close();

    window.editTransferSettings();
    if (auto *protocol = window.findChild<TransferSettingsDialog *>()) {
        ok = Save(protocol, folder + QStringLiteral("/transfer-konfiguration.png")) && ok;
        protocol->reject();
    }

    // The interface dialog with a control's factory settings picked (its change list answered).
    if (auto *line = window.findChild<SerialSettingsDialog *>()) {
        line->setProfile(window.profile());
        line->show();
        Wait(300);
        auto *presets = line->findChild<QComboBox *>(QStringLiteral("presetCombo"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        emit presets->activated(presets->findText(QStringLiteral("Haas")));
        Wait(300);
        ok = Save(line, folder + QStringLiteral("/schnittstelle.png")) && ok;
        line->reject();
    }

    // "Senden ab Satz": the header gathered for a restart at N70 of the sample program.
    {
        const ProgramRestart restart = findProgramRestartInFile(
            window.profile().SourcePath + QStringLiteral("/O1000.nc"), QStringLiteral("N70"));
        RestartHeaderDialog dialog(restart, &window);
        dialog.show();
        Wait(300);
        ok = Save(&dialog, folder + QStringLiteral("/senden-ab-satz.png")) && ok;
        dialog.reject();
    }

    if (auto *files = window.findChild<ProgramFileChooser *>()) {
        files->setStartFolder(window.profile().SourcePath);
        files->setFileName(window.profile().SourcePath + QStringLiteral("/*.nc"));
        files->show();
        ok = Save(files, folder + QStringLiteral("/dateiauswahl.png")) && ok;
        files->reject();
    }

    window.showLogbook();
    if (auto *logbook = window.findChild<LogbookWindow *>()) {
        ok = Save(logbook, folder + QStringLiteral("/logbuch.png")) && ok;
        logbook->reject();
    }
    return ok ? 0 : 1;
}
