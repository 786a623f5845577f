#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QToolButton;
class QTreeView;

// The folder picker "Verzeichnis wählen": a folder tree with the chosen folder's path above
// it. The caller sets the start folder with setSelectedPath, selects it with selectFolder and
// shows the window modally (choose() does all three); after Accepted, selectedPath() holds
// the chosen folder.
// "Übernehmen", a double click or Enter in the tree take the selected folder; "Abbrechen"
// and the title bar close without a choice.
class FolderChooser : public QDialog
{
    Q_OBJECT
public:
    explicit FolderChooser(QWidget *parent = nullptr);

    // The start folder before the window is shown; after Accepted, the chosen folder.
    void setSelectedPath(const QString &path) { m_selectedPath = path; }
    QString selectedPath() const { return m_selectedPath; }

    // Selects the folder in the tree (and shows its path); false when it does not exist.
    bool selectFolder(const QString &path);
    // The whole call: start folder, modal window; the chosen folder or an empty text.
    QString choose(const QString &startFolder);

    // The path of the folder selected in the tree.
    QString selectedTreePath() const;

public slots:
    // The path of the folder selected in the tree shown above it.
    void showTreeSelection();
    // The folder selected in the tree becomes the choice; closes with Accepted.
    void takeSelectedFolder();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onActivated();
    void keepSelectedFolderInView();

    QLineEdit *m_pathEdit;
    QTreeView *m_folderTree;
    QToolButton *m_selectButton;
    QToolButton *m_cancelButton;
    QFileSystemModel *m_folders;
    QString m_selectedPath;
    QString m_folderToShow;
};
