#include "app/WendrixApplication.h"
#include "library/gui/MessageBox.h"
#include "platform/SettingsKey.h"

#include <QTimer>
#include <QtTest>

// An error that escapes an event handler is shown in the standard error box, and the
// program goes on with the next event.
class TestApplicationErrors : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("store error") << 0 << "Failed to get data for 'Baud'";
        QTest::newRow("other error") << 1 << "Datei kann nicht geschrieben werden";
    }
    void escapedErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        MessageBox::installApplicationErrorHandler(nullptr);
        MessageBox::setAutoAnswer(QMessageBox::Ok);
        const int before = MessageBox::shownCount();
        bool nextEventRan = false;
        QTimer::singleShot(0, [&] {
            if (kind == 0)
                throw SettingsError(message);
            throw std::runtime_error(message.toStdString());
        });
        QTimer::singleShot(10, [&] { nextEventRan = true; });
        QTRY_VERIFY(nextEventRan);
        MessageBox::setAutoAnswer(std::nullopt);
        QCOMPARE(MessageBox::shownCount(), before + 1);
        QCOMPARE(MessageBox::lastText(), message);
    }
};

int main(int argc, char *argv[])
{
    WendrixApplication app(argc, argv);
    TestApplicationErrors test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ApplicationErrors.moc"
