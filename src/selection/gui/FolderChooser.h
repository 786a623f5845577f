#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QToolButton;
class QTreeView;

// The folder picker "Verzeichnis wählen": a folder tree with the chosen folder's path above
// it. The caller sets SelectedPath to the start folder, selects it with SelectFolder and
// shows the window modally; after Accepted, SelectedPath holds the chosen folder.
// "Übernehmen", a double click or Enter in the tree take the selected folder; "Abbrechen"
// and the title bar close without a choice.
class TPathDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TPathDialog(QWidget *parent = nullptr);

    QString SelectedPath;

    // Selects the folder in the tree (and shows its path); false when it does not exist.
    bool SelectFolder(const QString &path);
    // The whole call: start folder, modal window; the chosen folder or an empty text.
    QString Choose(const QString &startFolder);

    // The path of the folder selected in the tree.
    QString SelectedTreePath() const;

public slots:
    void PathTreeClick();
    void PathTreeDblClick();
    void ButtonSelectClick();
    void ButtonCancelClick();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormActivate();
    void PathTreeKeyPress();
    void ShowSelectedFolder();

    QLineEdit *EdPathSelect;
    QTreeView *PathTree;
    QToolButton *ButtonSelect;
    QToolButton *ButtonCancel;
    QFileSystemModel *m_folders;
    QString m_folderToShow;
};
