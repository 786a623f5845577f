#include "TestFiles.h"

#include "library/Cp1252.h"

#include <QFile>
#include <QTest>

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

QStringList LogbookTexts(const QString &path)
{
    QStringList texts;
    for (const QString &line :
         Cp1252::decode(ReadFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        texts << line.mid(17); // without the time stamp
    return texts;
}
