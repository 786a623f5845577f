#pragma once

#include <QDialog>

#include <functional>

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
// drop-down above the tree. The caller sets the start folder and calls choose() with a path
// or pattern; the result Accepted means fileName() holds the chosen file. Size, position and
// divider are kept under SOFTWARE/Wendrix/Browser.
class ProgramFileChooser : public QDialog
{
    Q_OBJECT
public:
    explicit ProgramFileChooser(QWidget *parent = nullptr);
    ~ProgramFileChooser() override;

    // The folder the tree shows when the window becomes active.
    void setStartFolder(const QString &folder) { m_startFolder = folder; }
    QString startFolder() const { return m_startFolder; }
    // The path or pattern the fields start from; after Accepted, the chosen file.
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    // The record of what was sent to the machine (SentProgramRecord): the list tells which
    // programs changed since they were sent. Empty: none.
    void setSentRecordFile(const QString &file);

    // Shows the window modally with the given pattern; the chosen path, or an empty text.
    QString choose(const QString &fileName);

    // The list's context menu: "Versionen …" for the file under the mouse, "Vergleichen" for
    // two selected files. Each entry is there while its action is set.
    std::function<void(const QString &path)> showVersions;
    std::function<void(const QString &left, const QString &right)> compareFiles;
    // The files selected in the list, in the order of the list.
    QStringList selectedFiles() const;

    // For tests: what the list shows (file names in their order) and the status panels.
    QStringList listedFiles() const;
    QString statusPanel(int panel) const;

public slots:
    // A folder clicked in the tree: its path in the status bar, no file chosen.
    void onFolderClicked();
    // The folder picked in the drop-down: shown in the tree and the list.
    void showChosenFolder();
    // The file selected in the list becomes the choice.
    void chooseSelectedFile();
    // The file selected in the list becomes the choice and is taken (a double click).
    void takeSelectedFile();
    // Closes with Accepted when a file is chosen.
    void acceptChosenFile();
    // The list sorted by the column; the same column again turns the order round.
    void sortByColumn(int column);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void showStartFolder();
    void layoutHeader();
    void refreshList();
    void keepInView(const QString &folder);
    // The tree starts at the folder above `folder` (the machine's folder for its program
    // folder), not at the top of the file system; the list above the tree leads further up.
    void rootTreeAbove(const QString &folder);
    void onFolderLoaded();
    void hideVersionFolders(const QModelIndex &parent, int first, int last);
    void showFolder(const QString &path);
    void updateFolderChoices(const QString &path);
    void updateFileCount();
    QString selectedListPath() const;
    void showListMenu(const QPoint &position);
    // The list's in-place edit of a file name: renamed, or refused with a German message.
    bool renameFile(const QString &path, const QString &newName);
    void restoreState();
    void storeState() const;

    QWidget *m_header;
    QComboBox *m_folderCombo;
    QLineEdit *m_nameEdit;
    QLineEdit *m_extensionEdit;
    QToolButton *m_selectButton;
    QSplitter *m_splitter;
    QTreeView *m_folderTree;
    QTreeView *m_fileList;
    QLabel *m_statusPanels[2];
    QFileSystemModel *m_folders;
    QFileSystemModel *m_files;
    ExplorerListModel *m_listModel;
    QString m_fileName;
    QString m_startFolder;
    QString m_folderToShow;   // the folder the tree keeps in view while it is being filled
    QString m_reportedFolder; // a start folder that could not be shown, reported once per showing
    bool m_stateRestored = false;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
};
