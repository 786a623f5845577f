#include "app/MainWindow.h"
#include "editing/gui/RenumberSettingsDialog.h"
#include "editing/gui/ReplaceDialog.h"
#include "library/gui/MessageBox.h"
#include "selection/gui/FolderChooser.h"
#include "transfer/gui/SerialSettingsDialog.h"
#include "transfer/gui/TransferSettingsDialog.h"

#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <memory>

// The keyboard in the main window's dialogs: Enter confirms from the field that has the
// focus, Esc cancels; F10 opens the menu bar.
class TestDialogKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MainWindow> app;

    QDialog *dialog(const QString &kind)
    {
        if (kind == "Sortieren")
            return app->findChild<RenumberSettingsDialog *>();
        if (kind == "Schnittstellen einstellen")
            return app->findChild<SerialSettingsDialog *>();
        if (kind == "Transfer Konfiguration")
            return app->findChild<TransferSettingsDialog *>();
        auto *picker = app->findChild<FolderChooser *>();
        picker->selectFolder(env->home());
        return picker;
    }
    // As the menu shows it: the transfer configuration through its command, which fills it.
    void showDialog(const QString &kind, QDialog *box)
    {
        if (kind == "Transfer Konfiguration")
            app->editTransferSettings();
        else if (kind == "Sortieren")
            app->editRenumberSettings();
        else
            box->open();
    }
    // The key goes where the operator's typing would go: the focused field of the dialog.
    static void press(QDialog *box, Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != box)
            target = box;
        QTest::keyClick(target, key);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        app = std::make_unique<MainWindow>();
        app->show();
    }
    void cleanup()
    {
        app.reset();
        MessageBox::setAutoAnswer(std::nullopt);
        env.reset();
    }

    void enterConfirmsEscCancels_data()
    {
        QTest::addColumn<QString>("title");
        for (const char *title :
             {"Sortieren", "Schnittstellen einstellen", "Transfer Konfiguration", "Verzeichnis wählen"})
            QTest::newRow(title) << QString::fromUtf8(title);
    }
    void enterConfirmsEscCancels()
    {
        QFETCH(QString, title);
        QDialog *box = dialog(title);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), title);

        showDialog(title, box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        press(box, Qt::Key_Return);
        QTRY_VERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(QDialog::Accepted));

        showDialog(title, box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        press(box, Qt::Key_Escape);
        QTRY_VERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(QDialog::Rejected));
    }

    // "Alles ersetzen" has an Alt letter of its own in the replace dialog, and it works.
    void replaceAllHasItsOwnAltLetter()
    {
        auto *box = app->findChild<ReplaceDialog *>();
        QVERIFY(box);
        QMultiHash<QChar, QString> letters;
        for (QWidget *control : box->findChildren<QWidget *>()) {
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(control))
                text = label->text();
            else if (auto *group = qobject_cast<QGroupBox *>(control))
                text = group->title();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at >= 0 && at + 1 < text.size())
                letters.insert(text.at(at + 1).toLower(), text);
        }
        auto *replaceAll = box->findChild<QPushButton *>(QStringLiteral("replaceAllButton"));
        const QString caption = replaceAll->text();
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        QVERIFY2(at >= 0, qPrintable(caption));
        const QChar letter = caption.at(at + 1).toLower();
        QCOMPARE(letters.values(letter), QStringList{caption});

        box->open();
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(letter.toUpper().unicode()), Qt::AltModifier);
        QTRY_VERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(ReplaceDialog::ReplaceAllResult));
    }

    void f10OpensTheMenuBar()
    {
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        QTest::keyClick(app.get(), Qt::Key_F10);
        QMenuBar *bar = app->menuBar();
        QTRY_VERIFY(bar->activeAction());
        QCOMPARE(bar->activeAction()->menu()->objectName(), QStringLiteral("fileMenu"));
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_DialogKeys.moc"
