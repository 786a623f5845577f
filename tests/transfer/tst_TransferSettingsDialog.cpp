#include "TestEnvironment.h"
#include "library/gui/MessageBox.h"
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
    {"EditQuelle", &MachineProfile::SourcePath},       {"EditGruppe", &MachineProfile::GroupPath},
    {"EditLogbuch", &MachineProfile::LogPath},         {"editStartCtlChar", &MachineProfile::StartCtlChar},
    {"editStartChar", &MachineProfile::StartChar},     {"EditSendName", &MachineProfile::SendName},
    {"EditEndChar", &MachineProfile::EndCharStr},      {"EditStartCncName", &MachineProfile::StartCncName},
    {"EditEndCncName", &MachineProfile::EndCncName},   {"EditStartPrgName", &MachineProfile::StartPrgName},
    {"EditEndPrgName", &MachineProfile::EndPrgName},   {"EditSearchName", &MachineProfile::SearchName},
    {"EditSearchExt", &MachineProfile::SearchExt},     {"EditExtention", &MachineProfile::Extention},
    {"EditReqFileName", &MachineProfile::RequestName},
};
struct NumberControl
{
    const char *name;
    int MachineProfile::*field;
};
const NumberControl SpinControls[] = {
    {"SpinEditStartDelay", &MachineProfile::StartDelay}, {"SpinEditSendDelay", &MachineProfile::SendDelay},
    {"SpinEditLineDelay", &MachineProfile::LineDelay},   {"SpinEditStopDelay", &MachineProfile::StopDelay},
    {"SpinEditExitDelay", &MachineProfile::ExitDelay},   {"SpinEditBreakDelay", &MachineProfile::BreakDelay},
};
const NumberControl CountControls[] = {
    {"EditHeader", &MachineProfile::Header},
    {"EditTrailer", &MachineProfile::Trailer},
};
struct CheckControl
{
    const char *name;
    bool MachineProfile::*field;
};
const CheckControl CheckControls[] = {
    {"CheckBoxAddName", &MachineProfile::AddName},
    {"CheckBoxEndProg", &MachineProfile::CheckEndProg},
    {"CheckBoxClearSp", &MachineProfile::ClearSpace},
    {"CheckBoxFileTime", &MachineProfile::FileTime},
};

MachineProfile ProfileA(const QString &root)
{
    MachineProfile p;
    SetProfileDefaults(p, QStringLiteral("STANDARD"));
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
    std::unique_ptr<TProtocol> dialog;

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
        dialog = std::make_unique<TProtocol>(profile);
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
        QCOMPARE(control<QTabWidget>("PageControl")->currentIndex(), 0);
        for (const auto &c : TextControls)
            QCOMPARE(control<QLineEdit>(c.name)->text(), profile.*c.field);
        for (const auto &c : SpinControls)
            QCOMPARE(control<QSpinBox>(c.name)->value(), profile.*c.field);
        for (const auto &c : CountControls)
            QCOMPARE(control<QLineEdit>(c.name)->text(), QString::number(profile.*c.field));
        for (const auto &c : CheckControls)
            QCOMPARE(control<QCheckBox>(c.name)->isChecked(), profile.*c.field);
        QCOMPARE(control<QToolButton>("Label_a")->text(), QStringLiteral("Cr"));
        QCOMPARE(control<QToolButton>("Label_b")->text(), QStringLiteral("Lf"));
        QVERIFY(control<QCheckBox>("CheckBoxRcvLf")->isChecked());
        QVERIFY(!control<QCheckBox>("CheckBoxRcvCr")->isChecked());
        QCOMPARE(control<QComboBox>("ComboBoxSaveName")->currentText(), QStringLiteral("PRG"));

        const MachineProfile wanted = ProfileB(root);
        for (const auto &c : TextControls)
            control<QLineEdit>(c.name)->setText(wanted.*c.field);
        for (const auto &c : SpinControls)
            control<QSpinBox>(c.name)->setValue(wanted.*c.field);
        for (const auto &c : CountControls)
            control<QLineEdit>(c.name)->setText(QString::number(wanted.*c.field));
        for (const auto &c : CheckControls)
            control<QCheckBox>(c.name)->setChecked(wanted.*c.field);
        click("Label_a");
        click("Label_b"); // Lf -> blank
        click("Label_b"); // blank -> Cr
        click("CheckBoxRcvCr");
        control<QComboBox>("ComboBoxSaveName")->setCurrentIndex(1);
        click("sbSaveSetup");

        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!isOpen());
        QVERIFY(profile == wanted);
        QVERIFY(QDir(root + "/b/g").exists());
    }

    void unchangedSaveKeepsEveryValue()
    {
        const MachineProfile before = profile;
        dialog->open();
        click("sbSaveSetup");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(profile == before);
        QCOMPARE(profile.EndCharStr, QStringLiteral("$25"));
    }

    void cancelChangesNothing()
    {
        const MachineProfile before = profile;
        dialog->open();
        control<QLineEdit>("editStartChar")->setText("$");
        control<QSpinBox>("SpinEditStartDelay")->setValue(33);
        click("Label_a");
        click("sbCancelSetup");
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(profile == before);
        QVERIFY(!QDir(root).exists());
    }

    void eachShowingStartsFromTheProfile()
    {
        dialog->open();
        control<QLineEdit>("editStartChar")->setText("$");
        control<QTabWidget>("PageControl")->setCurrentIndex(3);
        click("sbCancelSetup");
        dialog->open();
        QCOMPARE(control<QLineEdit>("editStartChar")->text(), QStringLiteral("%"));
        QCOMPARE(control<QTabWidget>("PageControl")->currentIndex(), 0);
    }

    void secondLabelCycle()
    {
        dialog->open();
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            click("Label_b");
            seen << control<QToolButton>("Label_b")->text();
        }
        QCOMPARE(seen, (QStringList{"  ", "Cr", "Lf"}));
        click("Label_b");
        click("sbSaveSetup");
        QCOMPARE(profile.SndEndOfLine, QStringLiteral("Cr  "));
    }

    void receiveLineEndBoxesAreExclusive()
    {
        dialog->open();
        auto *cr = control<QCheckBox>("CheckBoxRcvCr");
        auto *lf = control<QCheckBox>("CheckBoxRcvLf");
        cr->click();
        QVERIFY(cr->isChecked() && !lf->isChecked());
        cr->click();
        QVERIFY(!cr->isChecked() && lf->isChecked());
        lf->click();
        QVERIFY(cr->isChecked() && !lf->isChecked());
        click("sbSaveSetup");
        QCOMPARE(profile.RcvEndOfLine, QStringLiteral("Cr"));
    }

    void storedValueAboveTheRangeShowsAndSavesTheBound()
    {
        profile.StopDelay = 20;
        dialog->open();
        QCOMPARE(control<QSpinBox>("SpinEditStopDelay")->text(), QStringLiteral("10"));
        click("sbSaveSetup");
        QCOMPARE(profile.StopDelay, 10);
    }

    void refusedSaveKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("header")
            << "EditHeader"
            << "zwei" << 2 << "Anzahl Ctl-Zeichen als Vorspann senden: 'zwei' ist keine gültige ganze Zahl.";
        QTest::newRow("trailer")
            << "EditTrailer"
            << "" << 2 << "Anzahl Ctl-Zeichen als Nachspann senden: '' ist keine gültige ganze Zahl.";
        QTest::newRow("group folder") << "EditGruppe"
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
        control<QLineEdit>("editStartChar")->setText("$"); // taken over before the failing field
        control<QLineEdit>(qPrintable(field))->setText(text);
        const int shown = MessageBox::shownCount();
        click("sbSaveSetup");
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), message);
        QVERIFY(isOpen());
        QCOMPARE(control<QTabWidget>("PageControl")->currentIndex(), page);
        QVERIFY(profile == before);

        control<QLineEdit>(qPrintable(field))->setText(field == "EditGruppe" ? root + "/g" : "0");
        click("sbSaveSetup");
        QVERIFY(!isOpen());
        QCOMPARE(profile.StartChar, QStringLiteral("$"));
    }

    void folderButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fieldExists");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("source, existing, confirmed") << "ButtonQuelle"
                                                     << "EditQuelle" << true << true;
        QTest::newRow("group, missing, confirmed") << "ButtonGruppe"
                                                   << "EditGruppe" << false << true;
        QTest::newRow("logbook, existing, cancelled") << "ButtonLogBuch"
                                                      << "EditLogbuch" << true << false;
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
        dialog->SetFolderChooser([&](QString &folder) {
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
