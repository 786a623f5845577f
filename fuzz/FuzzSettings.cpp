// Harness for a settings file of any content: the start reads the machine's groups from it
// and derives the values every area uses.

#include "FuzzHarnesses.h"
#include "FuzzInput.h"
#include "editing/Renumbering.h"
#include "library/ProfileStore.h"
#include "platform/SettingsKey.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// Each run writes its input into a fresh numbered subfolder of one temporary folder that lasts for
// the whole fuzzing session. The settings path is pointed at that subfolder only after the file is
// written, so settings objects created later in this run read this input.
int FuzzSettings(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    static int run = 0;

    // A fresh file each time: the settings cache must not hand out the last input.
    const QString dir = root.filePath(QString::number(run++));
    QDir().mkpath(dir + QStringLiteral("/Wendrix"));
    {
        QFile file(dir + QStringLiteral("/Wendrix/Wendrix.conf"));
        FuzzCheck(file.open(QIODevice::WriteOnly), "cannot write the settings file");
        file.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);

    MachineProfile profile;
    profile.MachineName = QStringLiteral("FRAES1");
    const SettingsRoot user = SettingsRoot::User;
    // A SettingsError counts as an accepted outcome of bad input, but it must carry a message; any
    // other exception leaves the harness.
    const auto read = [&](auto reader, const QString &key) {
        try {
            reader(profile, user, key);
        } catch (const SettingsError &error) {
            FuzzCheck(!error.message().isEmpty(), "a settings error without a message");
        }
    };
    read(readStartupMachine, StartupKeyPath);
    // The startup reader may have taken a machine name from the input, so the fixed name is set
    // again before the machine's groups are read.
    profile.MachineName = QStringLiteral("FRAES1");
    // Its result is dropped; the call only runs the list reader over the input.
    readMachineList(user);
    read(readOptionsGroup, optionsKeyPath(profile.MachineName));
    read(readNumberingGroup, optionsKeyPath(profile.MachineName));
    read(readComPortGroup, comPortKeyPath(profile.MachineName));
    computeDerivedValues(profile);

    // Zero is allowed beside the range 5 to 8.
    FuzzCheck(profile.Databits >= 5 && profile.Databits <= 8 || profile.Databits == 0,
              "data bits out of range", QString::number(profile.Databits));
    FuzzCheck(profile.HeaderText.size() <= MaxControlTextLength &&
                  profile.TrailerText.size() <= MaxControlTextLength,
              "a leader or trailer text beyond its cap");
    // A small fixed program is renumbered with whatever layout the settings produced; the result
    // is dropped, so only failures inside the call matter.
    renumberProgram(QByteArrayLiteral("%\r\nN1 G0 X0\r\nN2 M30\r\n"), RenumberLayout::fromProfile(profile));

    QDir(dir).removeRecursively();
    return 0;
}
