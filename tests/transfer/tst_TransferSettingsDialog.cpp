#include "TestEnvironment.h"
#include "library/gui/MessageBox.h"
#include "transfer/ControlPreset.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Which control shows which setting.
struct TextControl
{
    const char *name;
    QString MachineProfile::*field;
};
const TextControl TextControls[] = {
    {"sourceFolderEdit", &MachineProfile::SourcePath},
    {"groupFolderEdit", &MachineProfile::GroupPath},
    {"logbookFolderEdit", &MachineProfile::LogPath},
    {"startControlCharsEdit", &MachineProfile::StartCtlChar},
    {"startCharEdit", &MachineProfile::StartChar},
    {"sendNameEdit", &MachineProfile::SendName},
    {"endCharEdit", &MachineProfile::EndCharStr},
    {"cncNameStartEdit", &MachineProfile::StartCncName},
    {"cncNameEndEdit", &MachineProfile::EndCncName},
    {"programNameStartEdit", &MachineProfile::StartPrgName},
    {"programNameEndEdit", &MachineProfile::EndPrgName},
    {"searchNameEdit", &MachineProfile::SearchName},
    {"searchExtensionEdit", &MachineProfile::SearchExt},
    {"extensionEdit", &MachineProfile::Extention},
    {"requestNameEdit", &MachineProfile::RequestName},
};
struct NumberControl
{
    const char *name;
    int MachineProfile::*field;
};
const NumberControl SpinControls[] = {
    {"startDelaySpin", &MachineProfile::StartDelay}, {"sendDelaySpin", &MachineProfile::SendDelay},
    {"lineDelaySpin", &MachineProfile::LineDelay},   {"stopDelaySpin", &MachineProfile::StopDelay},
    {"exitDelaySpin", &MachineProfile::ExitDelay},   {"breakDelaySpin", &MachineProfile::BreakDelay},
};
const NumberControl CountControls[] = {
    {"headerCountEdit", &MachineProfile::Header},
    {"trailerCountEdit", &MachineProfile::Trailer},
};
struct CheckControl
{
    const char *name;
    bool MachineProfile::*field;
};
const CheckControl CheckControls[] = {
    {"addNameCheck", &MachineProfile::AddName},
    {"endCharLineEndCheck", &MachineProfile::CheckEndProg},
    {"removeBlanksCheck", &MachineProfile::ClearSpace},
    {"timeStampNameCheck", &MachineProfile::FileTime},
};

MachineProfile ProfileA(const QString &root)
{
    MachineProfile p;
    setProfileDefaults(p, QStringLiteral("STANDARD"));
    p.SourcePath = root + "/a/q";
    p.GroupPath = root + "/a/g";
    p.LogPath = root + "/a";
    p.StartCtlChar = QStringLiteral(" DC2");
    p.EndCharStr = QStringLiteral("$25"); // longer than what can be typed
    return p;
}

// Differs from ProfileA in every transfer setting.
MachineProfile ProfileB(const QString &root)
{
    MachineProfile p = ProfileA(root);
    p.SourcePath = root + "/b/q";
    p.GroupPath = root + "/b/g";
    p.LogPath = root + "/b";
    p.StartDelay = 60;
    p.SendDelay = 2;
    p.LineDelay = 20;
    p.StopDelay = 10;
    p.ExitDelay = 3;
    p.BreakDelay = 90;
    p.StartCtlChar = QStringLiteral("x ");
    p.StartChar = QStringLiteral("$");
    p.Header = 7;
    p.Trailer = -1;
    p.AddName = !p.AddName;
    p.SndEndOfLine = QStringLiteral("LfCr");
    p.SendName = QStringLiteral("O*");
    p.EndCharStr = QStringLiteral("4");
    p.CheckEndProg = !p.CheckEndProg;
    p.StartCncName = QStringLiteral("O");
    p.EndCncName = QStringLiteral("#");
    p.StartPrgName = QStringLiteral("[");
    p.EndPrgName = QStringLiteral("]");
    p.SearchName = QStringLiteral("N1 X");
    p.SearchExt = QStringLiteral("N2 Z");
    p.Extention = QStringLiteral("D");
    p.RcvEndOfLine = QStringLiteral("Cr");
    p.ClearSpace = !p.ClearSpace;
    p.FileTime = !p.FileTime;
    p.SaveName = QStringLiteral("CNC PRG");
    p.RequestName = QStringLiteral("9999");
    return p;
}

} // namespace

class TestTransferSettingsDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    QString root;
    MachineProfile profile;
    std::unique_ptr<TransferSettingsDialog> dialog;

    template <typename T> T *control(const char *name)
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void click(const char *name) { control<QAbstractButton>(name)->click(); }
    bool isOpen() const { return dialog->isVisible(); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        root = env->path("work");
        profile = ProfileA(root);
        dialog = std::make_unique<TransferSettingsDialog>();
        dialog->setProfile(profile);
        MessageBox::setAutoAnswer(QMessageBox::Ok);
    }
    void cleanup()
    {
        dialog.reset();
        env.reset();
        MessageBox::setAutoAnswer(std::nullopt);
    }

    void showsEverySettingAndTakesEveryControlOver()
    {
        dialog->open();
        QCOMPARE(control<QTabWidget>("pages")->currentIndex(), 0);
        for (const auto &c : TextControls)
            QCOMPARE(control<QLineEdit>(c.name)->text(), profile.*c.field);
        for (const auto &c : SpinControls)
            QCOMPARE(control<QSpinBox>(c.name)->value(), profile.*c.field);
        for (const auto &c : CountControls)
            QCOMPARE(control<QLineEdit>(c.name)->text(), QString::number(profile.*c.field));
        for (const auto &c : CheckControls)
            QCOMPARE(control<QCheckBox>(c.name)->isChecked(), profile.*c.field);
        QCOMPARE(control<QToolButton>("lineEndFirst")->text(), QStringLiteral("Cr"));
        QCOMPARE(control<QToolButton>("lineEndSecond")->text(), QStringLiteral("Lf"));
        QVERIFY(control<QCheckBox>("receiveLfCheck")->isChecked());
        QVERIFY(!control<QCheckBox>("receiveCrCheck")->isChecked());
        QCOMPARE(control<QComboBox>("saveNameCombo")->currentText(), QStringLiteral("PRG"));

        const MachineProfile wanted = ProfileB(root);
        for (const auto &c : TextControls)
            control<QLineEdit>(c.name)->setText(wanted.*c.field);
        for (const auto &c : SpinControls)
            control<QSpinBox>(c.name)->setValue(wanted.*c.field);
        for (const auto &c : CountControls)
            control<QLineEdit>(c.name)->setText(QString::number(wanted.*c.field));
        for (const auto &c : CheckControls)
            control<QCheckBox>(c.name)->setChecked(wanted.*c.field);
        click("lineEndFirst");
        click("lineEndSecond"); // Lf -> blank
        click("lineEndSecond"); // blank -> Cr
        click("receiveCrCheck");
        control<QComboBox>("saveNameCombo")->setCurrentIndex(1);
        click("saveButton");

        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!isOpen());
        QVERIFY(dialog->profile() == wanted);
        QVERIFY(profile == ProfileA(root)); // the caller's profile is the caller's to change
        QVERIFY(QDir(root + "/b/g").exists());
    }

    void unchangedSaveKeepsEveryValue()
    {
        const MachineProfile before = profile;
        dialog->open();
        click("saveButton");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(dialog->profile() == before);
        QCOMPARE(dialog->profile().EndCharStr, QStringLiteral("$25"));
    }

    void cancelChangesNothing()
    {
        const MachineProfile before = profile;
        dialog->open();
        control<QLineEdit>("startCharEdit")->setText("$");
        control<QSpinBox>("startDelaySpin")->setValue(33);
        click("lineEndFirst");
        click("cancelButton");
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(dialog->profile() == before);
        QVERIFY(!QDir(root).exists());
    }

    // A control's format: its changes are listed first, then set; saved, they reach the profile.
    void controlPresetSetsTheProgramFormat()
    {
        dialog->open();
        auto *presets = control<QComboBox>("presetCombo");
        QCOMPARE(presets->currentText(), ControlPresets::CustomName);
        const QString sinumerik = ControlPresets::all().at(2).name;
        emit presets->activated(presets->findText(sinumerik));
        QVERIFY(MessageBox::lastText().contains(QStringLiteral("NC-Namen suchen von: % → %_N_")));
        QCOMPARE(presets->currentText(), sinumerik);
        QCOMPARE(control<QLineEdit>("cncNameEndEdit")->text(), QStringLiteral("_MPF"));
        QCOMPARE(control<QLineEdit>("endCharEdit")->text(), QStringLiteral("26"));
        QVERIFY(!control<QCheckBox>("addNameCheck")->isChecked());

        control<QLineEdit>("cncNameEndEdit")->setText(QStringLiteral("_SPF"));
        QCOMPARE(presets->currentText(), ControlPresets::CustomName);
        control<QLineEdit>("cncNameEndEdit")->setText(QStringLiteral("_MPF"));
        QCOMPARE(presets->currentText(), sinumerik);
        click("saveButton");
        QCOMPARE(dialog->profile().StartCncName, QStringLiteral("%_N_"));
        QCOMPARE(dialog->profile().SaveName, QStringLiteral("CNC"));
        QCOMPARE(dialog->profile().SndEndOfLine, QStringLiteral("CrLf"));
    }

    void eachShowingStartsFromTheProfile()
    {
        dialog->open();
        control<QLineEdit>("startCharEdit")->setText("$");
        control<QTabWidget>("pages")->setCurrentIndex(3);
        click("cancelButton");
        dialog->open();
        QCOMPARE(control<QLineEdit>("startCharEdit")->text(), QStringLiteral("%"));
        QCOMPARE(control<QTabWidget>("pages")->currentIndex(), 0);
    }

    void secondLabelCycle()
    {
        dialog->open();
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            click("lineEndSecond");
            seen << control<QToolButton>("lineEndSecond")->text();
        }
        QCOMPARE(seen, (QStringList{"  ", "Cr", "Lf"}));
        click("lineEndSecond");
        click("saveButton");
        QCOMPARE(dialog->profile().SndEndOfLine, QStringLiteral("Cr  "));
    }

    void receiveLineEndBoxesAreExclusive()
    {
        dialog->open();
        auto *cr = control<QCheckBox>("receiveCrCheck");
        auto *lf = control<QCheckBox>("receiveLfCheck");
        cr->click();
        QVERIFY(cr->isChecked() && !lf->isChecked());
        cr->click();
        QVERIFY(!cr->isChecked() && lf->isChecked());
        lf->click();
        QVERIFY(cr->isChecked() && !lf->isChecked());
        click("saveButton");
        QCOMPARE(dialog->profile().RcvEndOfLine, QStringLiteral("Cr"));
    }

    void storedValueAboveTheRangeShowsAndSavesTheBound()
    {
        profile.StopDelay = 20;
        dialog->setProfile(profile);
        dialog->open();
        QCOMPARE(control<QSpinBox>("stopDelaySpin")->text(), QStringLiteral("10"));
        click("saveButton");
        QCOMPARE(dialog->profile().StopDelay, 10);
    }

    void refusedSaveKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("header")
            << "headerCountEdit"
            << "zwei" << 2 << "Anzahl Ctl-Zeichen als Vorspann senden: 'zwei' ist keine gültige ganze Zahl.";
        QTest::newRow("trailer")
            << "trailerCountEdit"
            << "" << 2 << "Anzahl Ctl-Zeichen als Nachspann senden: '' ist keine gültige ganze Zahl.";
        QTest::newRow("group folder") << "groupFolderEdit"
                                      << " " << 0 << "Unable to create directory";
    }
    void refusedSaveKeepsTheDialogOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(QString, message);
        const MachineProfile before = profile;
        dialog->open();
        control<QLineEdit>("startCharEdit")->setText("$"); // taken over before the failing field
        control<QLineEdit>(qPrintable(field))->setText(text);
        const int shown = MessageBox::shownCount();
        click("saveButton");
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), message);
        QVERIFY(isOpen());
        QCOMPARE(control<QTabWidget>("pages")->currentIndex(), page);
        QVERIFY(dialog->profile() == before);

        control<QLineEdit>(qPrintable(field))->setText(field == "groupFolderEdit" ? root + "/g" : "0");
        click("saveButton");
        QVERIFY(!isOpen());
        QCOMPARE(dialog->profile().StartChar, QStringLiteral("$"));
    }

    void folderButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fieldExists");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("source, existing, confirmed") << "sourceFolderButton"
                                                     << "sourceFolderEdit" << true << true;
        QTest::newRow("group, missing, confirmed") << "groupFolderButton"
                                                   << "groupFolderEdit" << false << true;
        QTest::newRow("logbook, existing, cancelled") << "logbookFolderButton"
                                                      << "logbookFolderEdit" << true << false;
    }
    void folderButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(bool, fieldExists);
        QFETCH(bool, confirmed);
        const QString typed = env->path(fieldExists ? "here" : "nowhere");
        QDir().mkpath(env->path("here"));
        QString offered;
        dialog->setFolderPicker([&](QString &folder) {
            offered = folder;
            folder = QStringLiteral("/chosen");
            return confirmed;
        });
        dialog->open();
        control<QLineEdit>(qPrintable(field))->setText(typed);
        click(qPrintable(button));
        QCOMPARE(offered, fieldExists ? typed : QStringLiteral("/"));
        QCOMPARE(control<QLineEdit>(qPrintable(field))->text(),
                 confirmed ? QStringLiteral("/chosen") : typed);
    }
};

QTEST_MAIN(TestTransferSettingsDialog)
#include "tst_TransferSettingsDialog.moc"
