#pragma once

#include "versions/VersionKeeping.h"

#include <QDialog>

#include <QByteArray>

#include <functional>
#include <optional>

class QPushButton;
class QTreeWidget;

// "Versionen": the versions of one program, newest first, with when each was written and how
// it came. "Vergleichen" shows a version against the program as it is now, "Öffnen" shows it
// read-only, "Wiederherstellen" puts it back (the program as it is now becomes a version
// first).
class VersionListDialog : public QDialog
{
    Q_OBJECT
public:
    VersionListDialog(const QString &programPath, const VersionKeeping &keeping, QWidget *parent = nullptr);

    // Asked before a restore replaces the program; false stops it (the editor holds unsaved
    // edits of it that the user keeps). None set: always.
    std::function<bool(const QString &programPath)> mayReplace;
    // The program's text with unsaved edits (the editor holds them), which "Vergleichen" shows
    // in place of the file's content; an empty optional, or none set: the file.
    std::function<std::optional<QByteArray>(const QString &programPath)> unsavedText;

    QString programPath() const { return m_programPath; }
    // The path of the version chosen in the list; empty when none is.
    QString chosenVersion() const;
    void chooseVersion(int row);
    int versionCount() const;

public slots:
    void compareChosen();
    void openChosen();
    void restoreChosen();
    void reload();

signals:
    // The program's file holds the content of a version now.
    void restored(const QString &programPath);
    // A window was opened (comparison or read-only view); tests look at it.
    void windowOpened(QWidget *window);

private:
    void updateButtons();

    QString m_programPath;
    VersionKeeping m_keeping;
    QTreeWidget *m_list;
    QPushButton *m_compareButton;
    QPushButton *m_openButton;
    QPushButton *m_restoreButton;
};
