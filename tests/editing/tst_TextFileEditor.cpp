#include "editing/TextFileEditor.h"
#include "library/ApplicationError.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The editor widget: clipboard rules, editing only while editable, what a closed editor
// writes, and a refused file.
class TestTextFileEditor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_errors;

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    static QString text(const TextFileEditor &editor)
    {
        return editor.document().textInRange({}, editor.document().endPosition());
    }

private slots:
    void init()
    {
        m_errors.clear();
        SetApplicationErrorHandler([this](const QString &message) { m_errors << message; });
    }

    void copyGivesCrLf()
    {
        TextFileEditor editor;
        QVERIFY(editor.LoadFile(put("a.nc", "N10\r\nN20\r\nN30\r\n")));
        QApplication::clipboard()->setText(QStringLiteral("vorher"));
        editor.CopySelectionToClipboard(); // nothing selected: clipboard unchanged
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("vorher"));
        editor.select({0, 1}, {2, 1});
        editor.CopySelectionToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10\r\nN20\r\nN"));
    }

    void pasteOnlyWhileEditable_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("after");
        QTest::newRow("read-only") << true << "N10\nN20\n";
        QTest::newRow("editable") << false << "NA\nB\nC0\nN20\n";
    }

    void pasteOnlyWhileEditable()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, after);
        TextFileEditor editor;
        QVERIFY(editor.LoadFile(put("b.nc", "N10\r\nN20\r\n")));
        editor.setReadOnly(readOnly);
        editor.select({0, 1}, {0, 2});
        QApplication::clipboard()->setText(QStringLiteral("A\r\nB\rC"));
        editor.PasteClipboard();
        QCOMPARE(text(editor), after);
        QTest::keyClicks(&editor, QStringLiteral("Z"));
        QCOMPARE(text(editor).contains('Z'), !readOnly);
    }

    void closedEditorWritesNothing()
    {
        TextFileEditor editor;
        const QString path = put("c.nc", "N10\r\n");
        QVERIFY(editor.LoadFile(path));
        editor.setIsOpen(false);
        QVERIFY(editor.document().isEmpty());
        QVERIFY(editor.FileName().isEmpty());
        QVERIFY(editor.SaveFile(path));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QCOMPARE(file.readAll(), QByteArray("N10\r\n"));
    }

    void refusedFileClosesTheEditor()
    {
        TextFileEditor editor;
        QVERIFY(editor.LoadFile(put("d.nc", "N10\r\n")));
        QVERIFY(!editor.LoadFile(put("e.nc", QByteArray(TextDocument::MaxLineLength + 1, 'X'))));
        QVERIFY(!editor.IsOpen());
        QVERIFY(editor.document().isEmpty());
        QCOMPARE(m_errors.size(), 1);
    }

    void pastingBeyondTheLimitIsReported()
    {
        TextFileEditor editor;
        QVERIFY(editor.LoadFile(put("f.nc", "N10\r\n")));
        editor.setReadOnly(false);
        QApplication::clipboard()->setText(QString(TextDocument::MaxLineLength, QLatin1Char('X')));
        editor.PasteClipboard();
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(text(editor), QStringLiteral("N10\n"));
    }

    void editingKeys()
    {
        TextFileEditor editor;
        QVERIFY(editor.LoadFile(put("g.nc", "  N10\r\n")));
        editor.setReadOnly(false);
        editor.select({0, 5}, {0, 5});
        QTest::keyClick(&editor, Qt::Key_Return); // keeps the indent of the line above
        QTest::keyClicks(&editor, QStringLiteral("N20"));
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QCOMPARE(text(editor), QStringLiteral("  N10\n  N2\n"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(editor), QStringLiteral("  N10\n  N20\n"));
    }
};

QTEST_MAIN(TestTextFileEditor)
#include "tst_TextFileEditor.moc"
