#include "app/AboutDialog.h"
#include "library/gui/MessageBox.h"

#include <QLabel>
#include <QtTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { MessageBox::setAutoAnswer(std::nullopt); }

    void linkMovesWhilePressedAndOpensItsAddress_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("project page") << "projectLink" << AboutDialog::ProjectPage;
        QTest::newRow("news") << "newsLink" << AboutDialog::NewsPage;
    }
    void linkMovesWhilePressedAndOpensItsAddress()
    {
        QFETCH(QString, label);
        QFETCH(QUrl, address);
        AboutDialog about;
        QList<QUrl> opened;
        about.setUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        auto *link = about.findChild<QLabel *>(label);
        QVERIFY(link);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        const QPoint start = link->pos();
        QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(link->pos(), start + QPoint(1, 0));
        QVERIFY(opened.isEmpty());
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(link->pos(), start);
        QCOMPARE(opened, QList<QUrl>{address});
    }

    void browserThatCannotOpenIsReported()
    {
        AboutDialog about;
        about.setUrlOpener([](const QUrl &) { return false; });
        const int before = MessageBox::shownCount();
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        about.openProjectPage();
        QCOMPARE(MessageBox::shownCount(), before + 1);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Ihr Browser kann nicht geöffnet werden - bitte "
                                                        "überprüfen Sie die Internet-Einstellungen."));
    }

    void shape()
    {
        AboutDialog about;
        QCOMPARE(about.size(), QSize(620, 397));
        QVERIFY(about.findChild<QLabel *>()); // banner and texts
        bool hasTitle = false;
        for (const QLabel *l : about.findChildren<QLabel *>())
            hasTitle |= l->text() == QStringLiteral("Wendrix Version 3.1");
        QVERIFY(hasTitle);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_AboutDialog.moc"
