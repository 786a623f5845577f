// Replays every kept fuzz input through its harness, compiled with the normal build: a
// harness aborts on a broken check, so a fault that came back fails this test.

#include "FuzzHarnesses.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

class TestFuzzRegression : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    void replay_data()
    {
        QTest::addColumn<int>("harness");
        QTest::addColumn<QString>("path");
        const auto harnesses = FuzzHarnesses();
        for (int i = 0; i < int(harnesses.size()); ++i) {
            const QDir dir(QStringLiteral(WENDRIX_FUZZ_CORPUS "/") + QLatin1String(harnesses[i].name));
            QVERIFY2(dir.exists(), qPrintable(dir.path() + QStringLiteral(" has no kept inputs")));
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(QLatin1String(harnesses[i].name) + u'/' + file))
                    << i << dir.filePath(file);
        }
    }

    void replay()
    {
        QFETCH(int, harness);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        FuzzHarnesses()[harness].run(reinterpret_cast<const uint8_t *>(input.constData()),
                                     size_t(input.size()));
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegression)
#include "tst_FuzzRegression.moc"
