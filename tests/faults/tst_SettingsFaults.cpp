// A settings store that cannot be written: the configuration folder on a write-protected or
// full disk, or a write-protected settings file. Nothing may look saved that was not: every
// writer says so, the window tells the operator where and why, and the values chosen stay in
// use and in the dialog.

#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "library/ProfileStore.h"
#include "library/gui/MessageBox.h"

#include <QFile>
#include <QInputDialog>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

namespace {

enum class Fault { ReadOnlyDisk, FullDisk, ReadOnlyFile };

QString Reason(Fault fault)
{
    switch (fault) {
    case Fault::ReadOnlyDisk:
        return QStringLiteral("Datenträger schreibgeschützt");
    case Fault::FullDisk:
        return QStringLiteral("Datenträger voll");
    case Fault::ReadOnlyFile:
        break;
    }
    return QStringLiteral("Datei schreibgeschützt");
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestSettingsFaults : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<SmallDisk> disk;

    QString settingsFile() const { return disk->path() + QStringLiteral("/Wendrix/Wendrix.conf"); }
    QString expectedMessage(Fault fault) const
    {
        return QStringLiteral("Einstellungen konnten nicht gespeichert werden: %1 (%2)")
            .arg(settingsFile(), Reason(fault));
    }

    // The user's settings on a small disk of their own (SmallDisk::isValid), with the
    // machine STANDARD stored.
    void prepareStore()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk->path());
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("STANDARD"));
        QVERIFY(writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath(p.MachineName)));
        QVERIFY(writeComPortGroup(p, SettingsRoot::User, comPortKeyPath(p.MachineName)));
        QVERIFY(writeStartupMachine(p, SettingsRoot::User));
    }
    static bool canBreak(Fault fault) { return fault != Fault::ReadOnlyFile || ::geteuid() != 0; }
    void breakStore(Fault fault)
    {
        switch (fault) {
        case Fault::ReadOnlyDisk:
            QVERIFY(disk->makeReadOnly());
            break;
        case Fault::FullDisk:
            disk->fill();
            break;
        case Fault::ReadOnlyFile:
            QVERIFY(QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::ReadGroup));
            QVERIFY(QFile::setPermissions(disk->path() + QStringLiteral("/Wendrix"),
                                          QFile::ReadOwner | QFile::ExeOwner));
            break;
        }
    }
    void faults()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("read-only disk") << Fault::ReadOnlyDisk;
        QTest::newRow("full disk") << Fault::FullDisk;
        QTest::newRow("read-only file") << Fault::ReadOnlyFile;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
    }
    void cleanup()
    {
        MessageBox::setAutoAnswer(std::nullopt);
        disk.reset();
        env.reset();
    }

    void everyWriterSaysWhatFailed_data() { faults(); }
    void everyWriterSaysWhatFailed()
    {
        QFETCH(Fault, fault);
        if (!canBreak(fault))
            QSKIP("file permissions do not stop root");
        disk = std::make_unique<SmallDisk>(64);
        if (!disk->isValid())
            QSKIP("mounting a small disk needs root");
        prepareStore();
        breakStore(fault);
        MachineProfile p;
        setProfileDefaults(p, QStringLiteral("STANDARD"));
        p.StartChar = QStringLiteral("$");
        p.Baud = 9600;
        const QString expected = expectedMessage(fault);
        const std::function<bool(QString *)> writers[] = {
            [&](QString *e) {
                return writeOptionsGroup(p, SettingsRoot::User, optionsKeyPath("STANDARD"), e);
            },
            [&](QString *e) {
                return writeNumberingGroup(p, SettingsRoot::User, optionsKeyPath("STANDARD"), e);
            },
            [&](QString *e) {
                return writeComPortGroup(p, SettingsRoot::User, comPortKeyPath("STANDARD"), e);
            },
            [&](QString *e) { return writeStartupMachine(p, SettingsRoot::User, StartupKeyPath, e); },
            [&](QString *e) { return removeMachineKey(SettingsRoot::User, "STANDARD", e); },
        };
        for (const auto &write : writers) {
            QString error;
            QVERIFY(!write(&error));
            QCOMPARE(error, expected);
        }
    }

    // The renumbering dialog's values do not reach the store: the operator is told, the
    // values are in use, and the dialog opened again shows them.
    void windowTellsAndKeepsTheValues_data() { faults(); }
    void windowTellsAndKeepsTheValues()
    {
        QFETCH(Fault, fault);
        if (!canBreak(fault))
            QSKIP("file permissions do not stop root");
        disk = std::make_unique<SmallDisk>(64);
        if (!disk->isValid())
            QSKIP("mounting a small disk needs root");
        prepareStore();
        MainWindow window;
        breakStore(fault);
        window.editRenumberSettings();
        auto *dialog = window.findChild<RenumberSettingsDialog *>();
        auto *start = dialog->findChild<QSpinBox *>(QStringLiteral("startNumberSpin"));
        start->setValue(7);
        const int shown = MessageBox::shownCount();
        dialog->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), expectedMessage(fault));
        QCOMPARE(window.profile().LineStart, 7);
        window.editRenumberSettings();
        QCOMPARE(start->value(), 7);
        dialog->reject();

        // A machine defined now is used, and the operator learns that it is not stored.
        window.askForNewMachine();
        auto *box = window.findChild<QInputDialog *>(QStringLiteral("machineNameBox"));
        box->setTextValue(QStringLiteral("NEU"));
        box->accept();
        QCOMPARE(MessageBox::lastText(), expectedMessage(fault));
        QCOMPARE(window.profile().MachineName, QStringLiteral("NEU"));
    }
};

QTEST_MAIN(TestSettingsFaults)
#include "tst_SettingsFaults.moc"
