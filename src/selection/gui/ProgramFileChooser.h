#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QSplitter;
class QToolButton;
class QTreeView;
class ExplorerListModel;

// The file selection window "Dateiauswahl": a folder tree on the left, the files of the
// chosen folder on the right narrowed down by a name and an extension field, and a folder
// drop-down above the tree. The caller puts a path or pattern into ExplorerFileName and the
// start folder into ExplorerFolder and shows the window modally; the result Accepted means
// ExplorerFileName holds the chosen file. Size, position and divider are kept under
// SOFTWARE/Wendrix/Browser.
class TdlgExplorer : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgExplorer(QWidget *parent = nullptr);
    ~TdlgExplorer() override;

    QString ExplorerFileName;
    QString ExplorerFolder;

    // Shows the window modally with the given pattern; the chosen path, or an empty text.
    QString Choose(const QString &explorerFileName);

    // For tests: what the list shows (file names in their order) and the status panels.
    QStringList listedFiles() const;
    QString statusPanel(int panel) const;

public slots:
    void ShellTreeClick();
    void ShellComboBoxClick();
    void ShellListClick();
    void ShellListDblClick();
    void sbSelectClick();
    void edNameChange();
    void edFilterChange();
    void SplitterResize();
    void ShellListColumnClick(int column);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void FormActivate();
    void LayoutHeader();
    void FillListAnew();
    void KeepInView(const QString &folder);
    // The tree starts at the folder above `folder` (the machine's folder for its program
    // folder), not at the top of the file system; the list above the tree leads further up.
    void RootTreeAbove(const QString &folder);
    void FolderLoaded();
    void ShowFolder(const QString &path);
    void UpdateFolderChoices(const QString &path);
    void UpdateFileCount();
    QString SelectedListPath() const;
    void RestoreState();
    void StoreState() const;

    QWidget *PanelHrader;
    QComboBox *ShellComboBox;
    QLineEdit *edName;
    QLineEdit *edFilter;
    QToolButton *sbSelect;
    QSplitter *Splitter;
    QTreeView *ShellTree;
    QTreeView *ShellList;
    QLabel *StatusPanels[2];
    QFileSystemModel *m_folders;
    QFileSystemModel *m_files;
    ExplorerListModel *m_listModel;
    QString m_folderToShow;   // the folder the tree keeps in view while it is being filled
    QString m_reportedFolder; // a start folder that could not be shown, reported once per showing
    bool m_stateRestored = false;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
};
