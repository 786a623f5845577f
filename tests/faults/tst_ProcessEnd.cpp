// The real program ended by the system in the middle of a reception: by SIGTERM (an orderly
// close) and by kill -9 (a crash, recovered at the next start). A machine on a
// pseudo-terminal sends the program; the lines received must never be lost.

#include "PseudoTerminal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "library/MachineProfile.h"
#include "library/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// What the machine sends, and what the program keeps of it (the same lines, after its header).
const QByteArray ProgramStart = "%\n(WELLE)\nN10 G0 X0\nN20 G1 X5\n";
const QByteArray ReceivedLines = "%\r\n(WELLE)\r\nN10 G0 X0\r\nN20 G1 X5\r\n";

} // namespace

class TestProcessEnd : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PseudoTerminal> machine;
    MachineProfile profile;

    QString journalFolder() const { return env->home() + "/.local/share/Wendrix/Empfangsjournal"; }
    QString incomplete() const { return profile.SourcePath + "/WELLE (unvollständig)"; }

    void start(QProcess &process)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", env->home());
        e.insert("XDG_CONFIG_HOME", env->userSettingsDir());
        e.insert("XDG_CONFIG_DIRS", env->machineSettingsDir());
        e.insert("XDG_DATA_HOME", env->home() + "/.local/share");
        e.insert("XDG_RUNTIME_DIR", env->path("runtime"));
        e.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(e);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(WENDRIX_BINARY), {});
        QVERIFY(process.waitForStarted());
    }

    // Whether the program holds the machine's end of the line open.
    bool portOpenIn(const QProcess &process) const
    {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
        for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == machine->slaveName())
                return true;
        return false;
    }

    // The machine punches out the start of a program; the program has it once its journal
    // holds the lines.
    void sendProgramStart(QProcess &process)
    {
        QTRY_VERIFY_WITH_TIMEOUT(portOpenIn(process), 20000);
        machine->write(ProgramStart);
        QTRY_VERIFY_WITH_TIMEOUT(ReadFile(journalFolder() + "/Standard.empfang").endsWith(ReceivedLines),
                                 10000);
    }

    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(QDir().mkdir(env->path("runtime")));
        QFile::setPermissions(env->path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine = std::make_unique<PseudoTerminal>();
        QVERIFY(machine->isValid());
        machine->mapToComPort(1);
        setProfileDefaults(profile, QStringLiteral("Standard"));
        profile.ComPort = 1;
        profile.Baud = 9600;
        profile.Databits = 8;
        profile.Parity = ParityKind::None;
        computeDerivedValues(profile);
        writeStartupMachine(profile, SettingsRoot::User);
        writeOptionsGroup(profile, SettingsRoot::User, optionsKeyPath(profile.MachineName));
        writeComPortGroup(profile, SettingsRoot::User, comPortKeyPath(profile.MachineName));
    }

    void cleanup()
    {
        machine.reset();
        env.reset();
    }

    // SIGTERM closes the program as its close button does: the lines so far are stored, the
    // logbook is closed, the window state kept.
    void sigtermStoresTheReception()
    {
        QProcess program;
        start(program);
        sendProgramStart(program);
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QVERIFY(ReadFile(incomplete()).endsWith("---------------}\r\n" + ReceivedLines));
        const QStringList log = LogbookTexts(profile.LogbookFile);
        QCOMPARE(log.mid(log.size() - 2),
                 QStringList(
                     {" [R] Empfang abgebrochen: Programm beendet (SIGTERM), gespeichert als " + incomplete(),
                      " [A] Protokoll beendet"}));
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Wendrix", "Wendrix");
        settings.beginGroup("SOFTWARE/Wendrix/Main");
        QVERIFY2(!settings.allKeys().isEmpty(), "no window state stored");
        QCOMPARE(QDir(journalFolder()).entryList(QDir::Files), QStringList());
    }

    // kill -9 in the middle of a reception: the next start stores the lines from the journal,
    // says so in the logbook and in one message, and the program goes on.
    void killedProgramRecoversTheLinesAtTheNextStart()
    {
        QProcess program;
        start(program);
        sendProgramStart(program);
        program.kill();
        QVERIFY(program.waitForFinished(20000));
        QVERIFY(!QFile::exists(incomplete()));

        QProcess restarted;
        start(restarted);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(incomplete()), 20000);
        QVERIFY(ReadFile(incomplete()).endsWith("---------------}\r\n" + ReceivedLines));
        QTRY_VERIFY(LogbookTexts(profile.LogbookFile)
                        .contains(" [R] Empfang nach Absturz gerettet: " + incomplete()));
        QCOMPARE(QDir(journalFolder()).entryList(QDir::Files), QStringList());
        // The message about it is open; the system's end request still closes the program.
        restarted.terminate();
        QVERIFY(restarted.waitForFinished(20000));
        QCOMPARE(restarted.exitStatus(), QProcess::NormalExit);
        QCOMPARE(LogbookTexts(profile.LogbookFile).last(), QStringLiteral(" [A] Protokoll beendet"));
        stop(restarted);
    }
};

QTEST_GUILESS_MAIN(TestProcessEnd)
#include "tst_ProcessEnd.moc"
