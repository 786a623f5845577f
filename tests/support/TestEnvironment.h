#pragma once

#include <QString>
#include <QTemporaryDir>

class QProcess;

// Starts `program` (the built wendrix) as the service, "--dienst", as the system starts it:
// without a display of any kind. The caller waits for it to have started.
void StartServiceWithoutDisplay(QProcess &service, const QString &program);

// Gives a test its own home folder and its own user and machine-wide settings files, so
// that no test reads or writes the real ones. Create one in initTestCase() (or per test
// for a clean store) and keep it alive while the test runs.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString home() const;            // $HOME: the default workshop root lies below it
    QString userSettingsDir() const; // holds Wendrix/Wendrix.conf of the current user
    QString machineSettingsDir() const;
    QString path(const QString &relative) const; // a path below the temporary folder

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};
