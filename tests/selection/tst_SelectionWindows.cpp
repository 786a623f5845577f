#include "TestEnvironment.h"
#include "library/ApplicationError.h"
#include "library/gui/MessageBox.h"
#include "platform/SettingsKey.h"
#include "selection/gui/FolderChooser.h"
#include "selection/gui/ProgramFileChooser.h"
#include "versions/SentProgramRecord.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The file selection window and the folder picker on a temporary folder, shown offscreen.
class TestSelectionWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_source;
    QStringList m_errors;

    void put(const QString &name)
    {
        QFile file(QDir(m_source).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("N10\r\n");
    }

    static void activate(QDialog &dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    // Selects a file of the list as a click would.
    static void selectInList(ProgramFileChooser &dialog, const QString &name)
    {
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("fileList"));
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex index = list->model()->index(row, 0, root);
            if (index.data().toString() == name) {
                list->setCurrentIndex(index);
                return;
            }
        }
        QFAIL(qPrintable("not listed: " + name));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_source = m_env->path(QStringLiteral("Quelle"));
        QDir().mkpath(m_source + "/unter.nc");
        for (const char *name : {"AB12.nc", "X.cnc", "AB12.NC", "P1.txt", "AB12X.nc"})
            put(QString::fromLatin1(name));
        m_errors.clear();
        setApplicationErrorHandler([this](const QString &message) { m_errors << message; });
    }

    void cleanup() { setApplicationErrorHandler({}); }

    void listsWhatTheFieldsAdmit()
    {
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
        auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("extensionEdit"));
        QCOMPARE(name->text(), QStringLiteral("*"));
        QCOMPARE(filter->text(), QStringLiteral("nc"));
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc", "X.cnc"}));
        QCOMPARE(dialog.statusPanel(0), QStringLiteral("3"));
        // An empty field admits every file: received programs, stored without an extension,
        // are found with an empty extension field.
        name->setText(QString());
        QCOMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc", "X.cnc"}));
        QCOMPARE(dialog.statusPanel(0), QStringLiteral("3"));
        filter->setText(QString());
        QTRY_COMPARE(dialog.listedFiles(),
                     (QStringList{"AB12.NC", "AB12.nc", "AB12X.nc", "P1.txt", "X.cnc"}));
        name->setText(QStringLiteral("*"));
        QCOMPARE(dialog.listedFiles().size(), 5);
        dialog.reject();
    }

    // Numbers in names sort by their value; files without an extension are listed too.
    void naturalOrderWithReceivedPrograms()
    {
        for (const char *name : {"P10.nc", "P2.nc", "O0010_WELLE", "O9_WELLE"})
            put(QString::fromLatin1(name));
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc", "P2.nc", "P10.nc", "X.cnc"}));
        dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(QString());
        dialog.findChild<QLineEdit *>(QStringLiteral("extensionEdit"))->setText(QString());
        QTRY_COMPARE(dialog.listedFiles(),
                     (QStringList{"AB12.NC", "AB12.nc", "AB12X.nc", "O9_WELLE", "O0010_WELLE", "P1.txt",
                                  "P2.nc", "P10.nc", "X.cnc"}));
        dialog.reject();
    }

    void namedProgramNarrowsTheList()
    {
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/AB12.nc");
        activate(dialog);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"))->text(), QStringLiteral("AB12"));
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc"}));
        dialog.reject();
    }

    void choosingAFile()
    {
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        QTRY_COMPARE(dialog.listedFiles().size(), 3);

        // A folder click in the tree clears the choice: the select button does nothing.
        selectInList(dialog, QStringLiteral("X.cnc"));
        dialog.chooseSelectedFile();
        QCOMPARE(dialog.fileName(), QDir(m_source).filePath("X.cnc"));
        QCOMPARE(dialog.statusPanel(1), QDir::toNativeSeparators(QDir(m_source).filePath("X.cnc")));
        dialog.onFolderClicked();
        QVERIFY(dialog.fileName().isEmpty());
        dialog.acceptChosenFile();
        QVERIFY(dialog.isVisible());

        // A double click takes the file at once.
        selectInList(dialog, QStringLiteral("AB12.nc"));
        dialog.takeSelectedFile();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.fileName(), QDir(m_source).filePath("AB12.nc"));
    }

    // By keyboard alone: into the list, arrows choose a file, Enter takes it.
    void choosingAFileByKeyboard()
    {
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc", "X.cnc"}));
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("fileList"));
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(list->model()->index(0, 0, list->rootIndex()));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(dialog.fileName(), QDir(m_source).filePath("AB12X.nc"));
        QCOMPARE(dialog.statusPanel(1), QDir::toNativeSeparators(QDir(m_source).filePath("AB12X.nc")));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.fileName(), QDir(m_source).filePath("X.cnc"));
    }

    // F2 (or a slow second click) edits a file's name in the list; a name that exists or is no
    // plain file name is refused with a German message, and the file keeps its name.
    void renameInTheList()
    {
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc", "X.cnc"}));
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("fileList"));
        QVERIFY(list->editTriggers() & QAbstractItemView::SelectedClicked);
        const auto renameTo = [&](const QString &from, const QString &to) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last editor
            selectInList(dialog, from);
            QApplication::setActiveWindow(&dialog);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_F2);
            // The list deletes its editor once the editing ends.
            QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(editor && editor->parent() != &dialog);
            QCOMPARE(editor->text(), from);
            editor->selectAll();
            QTest::keyClicks(editor, to);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!editor || !editor->isVisible());
            QVERIFY(dialog.isVisible()); // Enter ends the editing, it does not take the file
        };

        const int shown = MessageBox::shownCount();
        renameTo(QStringLiteral("AB12.nc"), QStringLiteral("X.cnc"));
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("„X.cnc“ gibt es in diesem Ordner schon."));
        renameTo(QStringLiteral("AB12.nc"), QStringLiteral("../AB12.nc"));
        QCOMPARE(MessageBox::lastText().left(42),
                 QStringLiteral("„../AB12.nc“ ist kein einfacher Dateiname:"));
        QVERIFY(QFile::exists(m_source + "/AB12.nc") && QFile::exists(m_source + "/X.cnc"));
        QVERIFY(!QFile::exists(m_env->path(QStringLiteral("AB12.nc"))));

        renameTo(QStringLiteral("AB12.nc"), QStringLiteral("WELLE.nc"));
        QCOMPARE(MessageBox::shownCount(), shown + 2);
        QVERIFY(!QFile::exists(m_source + "/AB12.nc"));
        QVERIFY(QFile::exists(m_source + "/WELLE.nc"));
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12X.nc", "WELLE.nc", "X.cnc"}));
        MessageBox::setAutoAnswer(std::nullopt);
    }

    // A start folder that does not exist yet opens the picker at the nearest folder above it.
    void folderPickerOpensAtTheNearestFolder()
    {
        FolderChooser dialog;
        QString shown;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.findChild<QLineEdit *>(QStringLiteral("pathEdit"))->text();
            dialog.reject();
        });
        QCOMPARE(dialog.choose(m_source + "/Neu/Tiefer"), QString());
        QCOMPARE(shown, QDir::toNativeSeparators(m_source));
    }

    void missingStartFolderIsReportedOnce()
    {
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_env->path(QStringLiteral("gibtsnicht")));
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.front().contains(QStringLiteral("gibtsnicht")));
        // The message box closing makes the window active again: no second report.
        QWidget other;
        activate(*new QDialog(&other));
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(m_errors.size(), 1);
        dialog.reject();
    }

    void sizeAndDividerAreKept()
    {
        int divider = 0;
        {
            ProgramFileChooser dialog;
            activate(dialog);
            dialog.resize(700, 400);
            auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
            splitter->setSizes({250, 450});
            divider = splitter->sizes().front();
            dialog.reject();
        }
        SettingsKey options(SettingsRoot::User, QStringLiteral("\\SOFTWARE\\Wendrix\\Browser\\Options"));
        QCOMPARE(options.readInteger(QStringLiteral("Splitter.Position")), divider);
        ProgramFileChooser again;
        activate(again);
        QCOMPARE(again.size(), QSize(700, 400));
        QVERIFY(qAbs(again.findChild<QSplitter *>(QStringLiteral("splitter"))->sizes().front() - divider) <=
                1);
        again.reject();
    }

    // The list tells which programs were sent to the machine, and which changed since.
    void changedSinceSentIsMarked()
    {
        const QString record = m_env->path(QStringLiteral("log/FRAES1 gesendet.txt"));
        for (const char *name : {"AB12.nc", "AB12X.nc"})
            QVERIFY(SentProgramRecord(record).noteSent(m_source + "/" + name, QDateTime::currentDateTime()));
        QFile changed(m_source + "/AB12X.nc");
        QVERIFY(changed.open(QIODevice::Append));
        changed.write("M30\r\n");
        changed.close();
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        dialog.setSentRecordFile(record);
        activate(dialog);
        QTRY_COMPARE(dialog.listedFiles(), (QStringList{"AB12.nc", "AB12X.nc", "X.cnc"}));
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("fileList"));
        QStringList marks;
        for (int row = 0; row < 3; ++row)
            marks << list->model()->index(row, 2, list->rootIndex()).data().toString();
        QCOMPARE(marks, (QStringList{"gesendet", "geändert", ""}));
        QVERIFY(list->model()
                    ->index(1, 2, list->rootIndex())
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("geändert seit dem letzten Senden")));
        QVERIFY(!list->isColumnHidden(2));
        dialog.reject();
    }

    // The folders that hold versions of programs are not in the tree.
    void versionFoldersAreLeftOut()
    {
        QDir().mkpath(m_source + "/Versionen/AB12.nc");
        ProgramFileChooser dialog;
        dialog.setStartFolder(m_source);
        dialog.setFileName(m_source + "/*.nc");
        activate(dialog);
        auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("folderTree"));
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        QVERIFY(folders);
        const QModelIndex source = folders->index(m_source);
        if (folders->canFetchMore(source))
            folders->fetchMore(source);
        QTRY_COMPARE(folders->rowCount(source), 2);
        QStringList shown;
        for (int row = 0; row < folders->rowCount(source); ++row)
            if (!tree->isRowHidden(row, source))
                shown << folders->index(row, 0, source).data().toString();
        QCOMPARE(shown, QStringList{"unter.nc"});
        dialog.reject();
    }

    void folderPicker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("taken");
        QTest::newRow("Übernehmen") << "select" << true;
        QTest::newRow("double click") << "double" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Abbrechen") << "cancel" << false;
    }

    void folderPicker()
    {
        QFETCH(QString, how);
        QFETCH(bool, taken);
        QDir().mkpath(m_source + "/Unter");
        FolderChooser dialog;
        dialog.setSelectedPath(m_source);
        QVERIFY(dialog.selectFolder(m_source));
        activate(dialog);
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("pathEdit"));
        QCOMPARE(field->text(), QDir::toNativeSeparators(m_source));
        QVERIFY(dialog.selectFolder(m_source + "/Unter"));
        dialog.showTreeSelection();
        QCOMPARE(field->text(), QDir::toNativeSeparators(m_source + "/Unter"));
        auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("folderTree"));
        if (how == "select")
            dialog.takeSelectedFolder();
        else if (how == "double")
            emit tree->doubleClicked(tree->currentIndex());
        else if (how == "enter")
            QTest::keyClick(tree, Qt::Key_Return);
        else
            dialog.reject();
        QCOMPARE(dialog.result(), taken ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.selectedPath(), taken ? QDir::toNativeSeparators(m_source + "/Unter") : m_source);
        QVERIFY(!dialog.selectFolder(m_source + "/gibtsnicht"));
    }
};

QTEST_MAIN(TestSelectionWindows)
#include "tst_SelectionWindows.moc"
