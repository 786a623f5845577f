#include "app/GermanTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Qt's own texts as the operator meets them: standard buttons, key names, input boxes.
class TestGermanTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(installGermanTranslations(*qApp)); }

    void standardButtonsAreGerman_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "Abbrechen";
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "Ja";
        QTest::newRow("No") << int(QDialogButtonBox::No) << "Nein";
        QTest::newRow("Save") << int(QDialogButtonBox::Save) << "Speichern";
        QTest::newRow("Close") << int(QDialogButtonBox::Close) << "Schließen";
    }
    void standardButtonsAreGerman()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QDialogButtonBox box;
        QPushButton *pushButton = box.addButton(QDialogButtonBox::StandardButton(button));
        QCOMPARE(pushButton->text().remove('&'), text);
    }

    void keyNamesAreGerman()
    {
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText),
                 QStringLiteral("Strg+C"));
        QCOMPARE(QKeySequence(Qt::SHIFT | Qt::Key_F3).toString(QKeySequence::NativeText),
                 QStringLiteral("Umschalt+F3"));
    }

    void inputBoxButtonsAreGerman()
    {
        QInputDialog box;
        box.setLabelText(QStringLiteral("Maschine"));
        box.show();
        QStringList texts;
        for (const QPushButton *b : box.findChildren<QPushButton *>())
            texts << b->text().remove('&');
        QVERIFY2(texts.contains(QStringLiteral("Abbrechen")), qPrintable(texts.join(',')));
    }
};

QTEST_MAIN(TestGermanTranslations)
#include "tst_GermanTranslations.moc"
