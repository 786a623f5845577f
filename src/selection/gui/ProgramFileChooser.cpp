#include "selection/gui/ProgramFileChooser.h"

#include "library/ApplicationError.h"
#include "library/TextHelpers.h"
#include "library/gui/EnterKeyConfirms.h"
#include "library/gui/MessageBox.h"
#include "platform/SettingsKey.h"
#include "selection/ExplorerFilter.h"
#include "selection/FileRename.h"
#include "versions/ProgramVersions.h"
#include "versions/SentProgramRecord.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString WindowsKey = QStringLiteral("\\SOFTWARE\\Wendrix\\Browser\\Windows");
const QString OptionsKey = QStringLiteral("\\SOFTWARE\\Wendrix\\Browser\\Options");
const QColor InfoColour(255, 255, 225);
constexpr int DividerAtStart = 192;

void setInfoColour(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, InfoColour);
    widget->setPalette(palette);
}

} // namespace

// The files of the list's folder that pass the name and extension fields, sorted by the
// clicked column (names by default). The file system's type column tells instead whether a
// program was sent to the machine and changed since ("geändert").
class ExplorerListModel : public QSortFilterProxyModel
{
public:
    static constexpr int SentColumn = 2;

    // `rename` renames a listed file (its path, the new name); false when it was refused.
    ExplorerListModel(QFileSystemModel *files, std::function<bool(const QString &, const QString &)> rename,
                      QObject *parent)
        : QSortFilterProxyModel(parent), m_files(files), m_rename(std::move(rename))
    {
        setSourceModel(files);
    }

    SentProgramRecord &sentRecord() { return m_sent; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() != SentColumn || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return QSortFilterProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (m_files->isDir(source))
            return QVariant();
        const QString path = m_files->filePath(source);
        const SentProgramRecord::State state = sentState(source);
        if (role == Qt::DisplayRole) {
            return state == SentProgramRecord::State::Changed     ? QStringLiteral("geändert")
                   : state == SentProgramRecord::State::Unchanged ? QStringLiteral("gesendet")
                                                                  : QString();
        }
        if (state == SentProgramRecord::State::NotSent)
            return QVariant();
        const QString when = m_sent.entry(path)->Sent.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return state == SentProgramRecord::State::Changed
                   ? QStringLiteral("geändert seit dem letzten Senden (%1)").arg(when)
                   : QStringLiteral("so gesendet am %1").arg(when);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (section == SentColumn && orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Gesendet");
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    // A file's name may be edited in place (F2, a slow second click).
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        if (index.column() == 0 && !m_files->isDir(mapToSource(index)))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || index.column() != 0)
            return false;
        return m_rename(m_files->filePath(mapToSource(index)), value.toString());
    }

    void setFilters(const QString &name, const QString &extension)
    {
        m_name = name;
        m_extension = extension;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // Only the entries of the shown folder are filtered; the folders above it must stay
        // so that the folder itself can be shown.
        if (parent != m_files->index(m_files->rootPath()))
            return true;
        const QModelIndex index = m_files->index(row, 0, parent);
        if (m_files->isDir(index))
            return false;
        return explorerListsFile(m_files->fileName(index), m_name, m_extension);
    }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        switch (left.column()) {
        case 1:
            return m_files->size(left) < m_files->size(right);
        case SentColumn:
            return int(sentState(left)) < int(sentState(right));
        case 3:
            return m_files->lastModified(left) < m_files->lastModified(right);
        default:
            return explorerNameLess(left.data().toString(), right.data().toString());
        }
    }

private:
    // The list knows size and time of change already: only a file whose time changed and
    // whose size did not is read (once) to tell.
    SentProgramRecord::State sentState(const QModelIndex &source) const
    {
        return m_sent.stateOf(m_files->filePath(source), m_files->size(source),
                              m_files->lastModified(source));
    }

    QFileSystemModel *m_files;
    mutable SentProgramRecord m_sent;
    std::function<bool(const QString &, const QString &)> m_rename;
    QString m_name;
    QString m_extension;
};

ProgramFileChooser::ProgramFileChooser(QWidget *parent)
    : QDialog(parent), m_header(new QWidget(this)), m_folderCombo(new QComboBox(m_header)),
      m_nameEdit(new QLineEdit(QStringLiteral("*"), m_header)),
      m_extensionEdit(new QLineEdit(QStringLiteral("nc"), m_header)),
      m_selectButton(new QToolButton(m_header)), m_splitter(new QSplitter(this)),
      m_folderTree(new QTreeView(m_splitter)), m_fileList(new QTreeView(m_splitter)),
      m_folders(new QFileSystemModel(this)), m_files(new QFileSystemModel(this)),
      m_listModel(new ExplorerListModel(
          m_files, [this](const QString &path, const QString &name) { return renameFile(path, name); }, this))
{
    setObjectName(QStringLiteral("ProgramFileChooser"));
    setWindowTitle(QStringLiteral("Dateiauswahl"));
    resize(795, 492);

    m_header->setObjectName(QStringLiteral("header"));
    m_header->setFixedHeight(44);
    m_folderCombo->setObjectName(QStringLiteral("folderCombo"));
    m_folderCombo->setMaxVisibleItems(8);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_extensionEdit->setObjectName(QStringLiteral("extensionEdit"));
    setInfoColour(m_nameEdit);
    setInfoColour(m_extensionEdit);
    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    m_selectButton->setAutoRaise(true);
    m_selectButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_selectButton->setIconSize(QSize(28, 28));
    m_selectButton->setToolTip(QStringLiteral("Datei übernehmen"));

    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QString());
    m_folderTree->setObjectName(QStringLiteral("folderTree"));
    m_folderTree->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_folderTree->hideColumn(column);
    m_folderTree->setHeaderHidden(true);
    // The folders that hold the versions of programs are Wendrix's own: not shown.
    connect(m_folders, &QAbstractItemModel::rowsInserted, this, &ProgramFileChooser::hideVersionFolders);
    m_folderTree->setRootIsDecorated(false);
    m_folderTree->setFrameShape(QFrame::NoFrame);

    m_files->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setModel(m_listModel);
    m_fileList->setRootIsDecorated(false);
    m_fileList->setItemsExpandable(false);
    m_fileList->setFrameShape(QFrame::NoFrame);
    m_fileList->header()->setSectionsClickable(true);
    m_fileList->header()->setSortIndicatorShown(true);
    m_fileList->sortByColumn(0, Qt::AscendingOrder);
    // A name is edited in place with F2 or a slow second click; a double click takes the file.
    m_fileList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_fileList->header()->resizeSection(0, 260);
    // The column of the system's file types (which name .nc files after other programs)
    // tells whether a program changed since it was sent, after the time of change.
    m_fileList->header()->moveSection(ExplorerListModel::SentColumn, 3);

    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setSizes({DividerAtStart, 795 - DividerAtStart});

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    for (int panel = 0; panel < 2; ++panel) {
        m_statusPanels[panel] = new QLabel(status);
        m_statusPanels[panel]->setMinimumWidth(50);
        status->addWidget(m_statusPanels[panel], panel);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(status);

    connect(m_folderTree, &QTreeView::clicked, this, &ProgramFileChooser::onFolderClicked);
    connect(m_folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    showFolder(m_folders->filePath(current));
            });
    connect(m_folderCombo, &QComboBox::activated, this, &ProgramFileChooser::showChosenFolder);
    connect(m_fileList, &QTreeView::clicked, this, &ProgramFileChooser::chooseSelectedFile);
    connect(m_fileList, &QTreeView::doubleClicked, this, &ProgramFileChooser::takeSelectedFile);
    // Two files may be selected (Ctrl+click) to compare them.
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fileList, &QWidget::customContextMenuRequested, this, &ProgramFileChooser::showListMenu);
    connect(m_fileList->header(), &QHeaderView::sectionClicked, this, &ProgramFileChooser::sortByColumn);
    connect(m_selectButton, &QToolButton::clicked, this, &ProgramFileChooser::acceptChosenFile);
    // By keyboard: the arrow keys choose the file as a click does, Enter takes it.
    connect(m_fileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Only the user's moves: the list refilling itself chooses nothing.
                if (current.isValid() && m_fileList->hasFocus() &&
                    m_fileList->selectionModel()->isSelected(current))
                    chooseSelectedFile();
            });
    new EnterKeyConfirms(m_fileList, m_selectButton);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ProgramFileChooser::refreshList);
    connect(m_extensionEdit, &QLineEdit::textChanged, this, &ProgramFileChooser::refreshList);
    connect(m_nameEdit, &QLineEdit::returnPressed, this, &ProgramFileChooser::refreshList);
    connect(m_extensionEdit, &QLineEdit::returnPressed, this, &ProgramFileChooser::refreshList);
    connect(m_splitter, &QSplitter::splitterMoved, this, &ProgramFileChooser::layoutHeader);
    connect(m_files, &QFileSystemModel::directoryLoaded, this, &ProgramFileChooser::updateFileCount);
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &ProgramFileChooser::onFolderLoaded);
    connect(m_folderTree, &QTreeView::pressed, this, [this] { m_folderToShow.clear(); });
    connect(m_listModel, &QAbstractItemModel::rowsInserted, this, &ProgramFileChooser::updateFileCount);
    connect(m_listModel, &QAbstractItemModel::rowsRemoved, this, &ProgramFileChooser::updateFileCount);
    connect(m_listModel, &QAbstractItemModel::layoutChanged, this, &ProgramFileChooser::updateFileCount);
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &ProgramFileChooser::updateFileCount);
}

ProgramFileChooser::~ProgramFileChooser() = default;

void ProgramFileChooser::hideVersionFolders(const QModelIndex &parent, int first, int last)
{
    for (int row = first; row <= last; ++row)
        if (m_folders->index(row, 0, parent).data().toString() == ProgramVersions::FolderName)
            m_folderTree->setRowHidden(row, parent, true);
}

void ProgramFileChooser::setSentRecordFile(const QString &file)
{
    m_listModel->sentRecord().setFile(file);
}

bool ProgramFileChooser::renameFile(const QString &path, const QString &newName)
{
    const QFileInfo file(path);
    QString error;
    if (!FileRename::rename(file.absolutePath(), file.fileName(), newName, &error)) {
        MessageBox::error(this, error);
        return false;
    }
    const QString renamed = QDir(file.absolutePath()).filePath(newName);
    if (m_fileName == path)
        m_fileName = renamed;
    m_statusPanels[1]->setText(QDir::toNativeSeparators(renamed));
    return true;
}

QString ProgramFileChooser::choose(const QString &fileName)
{
    m_fileName = fileName;
    if (exec() != QDialog::Accepted)
        return QString();
    return m_fileName;
}

QStringList ProgramFileChooser::listedFiles() const
{
    QStringList names;
    const QModelIndex root = m_fileList->rootIndex();
    for (int row = 0; row < m_listModel->rowCount(root); ++row)
        names << m_listModel->index(row, 0, root).data().toString();
    return names;
}

QString ProgramFileChooser::statusPanel(int panel) const
{
    return m_statusPanels[panel]->text();
}

// ---- activation and layout ----

void ProgramFileChooser::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showStartFolder();
}

void ProgramFileChooser::showEvent(QShowEvent *event)
{
    if (!m_stateRestored) {
        restoreState();
        m_stateRestored = true;
    }
    // A send since the last showing (by this process or another) shows in the list.
    m_listModel->sentRecord().reload();
    QDialog::showEvent(event);
    layoutHeader();
}

void ProgramFileChooser::done(int result)
{
    storeState();
    m_reportedFolder.clear();
    QDialog::done(result);
}

void ProgramFileChooser::showStartFolder()
{
    layoutHeader();
    m_nameEdit->setText(fileNameWithoutExt(m_fileName));
    m_extensionEdit->setText(extensionWithoutDot(m_fileName));
    const QModelIndex folder = m_folders->index(m_startFolder);
    if (folder.isValid() && QFileInfo(m_startFolder).isDir()) {
        rootTreeAbove(m_startFolder);
        m_folderTree->setCurrentIndex(folder);
        keepInView(m_startFolder);
        m_reportedFolder.clear();
    } else if (m_startFolder != m_reportedFolder) {
        // Closing the message activates this window again; the same folder is not reported
        // a second time while the window stays open.
        m_reportedFolder = m_startFolder;
        showApplicationError(
            QStringLiteral("Der Ordner \"%1\" kann nicht angezeigt werden: er existiert nicht.")
                .arg(QDir::toNativeSeparators(m_startFolder)));
    }
    m_folderTree->viewport()->update();
    m_folderTree->setFocus();
    refreshList();
}

void ProgramFileChooser::layoutHeader()
{
    const int divider = m_splitter->sizes().value(0, DividerAtStart);
    m_folderCombo->setGeometry(4, 10, std::max(60, divider - 8), 24);
    const int nameLeft = divider + m_splitter->handleWidth() + 10;
    const int selectLeft = m_header->width() - 44;
    m_nameEdit->setGeometry(nameLeft, 10, std::max(80, std::min(220, selectLeft - nameLeft - 80)), 24);
    m_extensionEdit->setGeometry(m_nameEdit->geometry().right() + 1 + 5, 10, 60, 24);
    m_selectButton->setGeometry(selectLeft, 2, 40, 40);
}

void ProgramFileChooser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutHeader();
}

// ---- folders ----

void ProgramFileChooser::showFolder(const QString &path)
{
    if (path == m_files->rootPath() && m_fileList->rootIndex().isValid())
        return;
    const QModelIndex sourceRoot = m_files->setRootPath(path);
    m_fileList->setRootIndex(m_listModel->mapFromSource(sourceRoot));
    updateFolderChoices(path);
    updateFileCount();
}

void ProgramFileChooser::updateFolderChoices(const QString &path)
{
    // The folder, the folders above it, the home folder and the file system root.
    QStringList folders;
    for (QDir dir(path);;) {
        folders.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    if (!folders.contains(QDir::homePath()))
        folders.append(QDir::homePath());
    m_folderCombo->clear();
    for (const QString &folder : folders)
        m_folderCombo->addItem(m_folders->iconProvider()->icon(QFileInfo(folder)),
                               QDir::toNativeSeparators(folder), folder);
    m_folderCombo->setCurrentIndex(static_cast<int>(folders.indexOf(QDir(path).absolutePath())));
}

void ProgramFileChooser::onFolderClicked()
{
    const QModelIndex current = m_folderTree->currentIndex();
    m_statusPanels[1]->setText(current.isValid() ? QDir::toNativeSeparators(m_folders->filePath(current))
                                                 : QString());
    m_fileName.clear();
}

void ProgramFileChooser::showChosenFolder()
{
    const QString folder = m_folderCombo->currentData().toString();
    const QModelIndex index = m_folders->index(folder);
    if (!index.isValid())
        return;
    // A folder above the tree's start moves the start up.
    const QString top = QDir::cleanPath(m_folders->filePath(m_folderTree->rootIndex()));
    const bool inTree = top.isEmpty() || top == QLatin1String("/") || folder == top ||
                        folder.startsWith(top + QLatin1Char('/'));
    if (!inTree)
        rootTreeAbove(folder);
    m_folderTree->setCurrentIndex(index);
    keepInView(folder);
    m_folderTree->expand(index);
    m_folderTree->setFocus();
    refreshList();
}

void ProgramFileChooser::rootTreeAbove(const QString &folder)
{
    QDir above(folder);
    const QModelIndex top = above.cdUp() ? m_folders->index(above.absolutePath()) : QModelIndex();
    m_folderTree->setRootIndex(top);
}

// The tree fills its folders in the background, and every folder filled above the chosen one
// moves it; until the user takes over, it is brought back into view each time.
void ProgramFileChooser::keepInView(const QString &folder)
{
    m_folderToShow = folder;
    m_folderTree->scrollTo(m_folders->index(folder), QAbstractItemView::PositionAtCenter);
}

void ProgramFileChooser::onFolderLoaded()
{
    if (!m_folderToShow.isEmpty())
        m_folderTree->scrollTo(m_folders->index(m_folderToShow), QAbstractItemView::PositionAtCenter);
}

// ---- the file list ----

void ProgramFileChooser::refreshList()
{
    m_listModel->setFilters(m_nameEdit->text(), m_extensionEdit->text());
    updateFileCount();
}

void ProgramFileChooser::updateFileCount()
{
    m_statusPanels[0]->setText(QString::number(m_listModel->rowCount(m_fileList->rootIndex())));
}

QString ProgramFileChooser::selectedListPath() const
{
    const QModelIndex current = m_fileList->currentIndex();
    if (!current.isValid() || !m_fileList->selectionModel()->isSelected(current))
        return QString();
    return m_files->filePath(m_listModel->mapToSource(current));
}

void ProgramFileChooser::chooseSelectedFile()
{
    m_fileName.clear();
    const QString path = selectedListPath();
    if (path.isEmpty()) {
        m_statusPanels[1]->clear();
        return;
    }
    if (QFileInfo(path).isFile()) {
        m_statusPanels[1]->setText(QDir::toNativeSeparators(path));
        m_fileName = path;
    }
}

void ProgramFileChooser::takeSelectedFile()
{
    m_fileName.clear();
    const QString path = selectedListPath();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_fileName = path;
    acceptChosenFile();
}

void ProgramFileChooser::acceptChosenFile()
{
    if (!m_fileName.isEmpty())
        accept();
}

void ProgramFileChooser::sortByColumn(int column)
{
    // The view sorts by the clicked column; the same column again turns the order round.
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    const Qt::SortOrder order = m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_fileList->header()->setSortIndicator(column, order);
    m_fileList->sortByColumn(column, order);
}

// ---- stored state ----

void ProgramFileChooser::restoreState()
{
    try {
        SettingsKey windows(SettingsRoot::User, WindowsKey);
        const QRect stored(
            windows.readInteger(QStringLiteral("Left")), windows.readInteger(QStringLiteral("Top")),
            windows.readInteger(QStringLiteral("Width")), windows.readInteger(QStringLiteral("Height")));
        if (stored.isValid()) {
            setGeometry(stored);
            setAttribute(Qt::WA_Moved); // keep the stored place instead of centring
        }
        if (windows.readInteger(QStringLiteral("State")) == 2)
            setWindowState(Qt::WindowMaximized);
    } catch (const SettingsError &) {
        // nothing stored yet: the first size, centred on the main window
    }
    try {
        SettingsKey options(SettingsRoot::User, OptionsKey);
        const int divider = options.readInteger(QStringLiteral("Splitter.Position"));
        if (divider > 0)
            m_splitter->setSizes({divider, std::max(100, width() - divider)});
    } catch (const SettingsError &) {
    }
}

void ProgramFileChooser::storeState() const
{
    SettingsKey windows(SettingsRoot::User, WindowsKey);
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    windows.writeInteger(QStringLiteral("State"), isMaximized() ? 2 : 0);
    windows.writeInteger(QStringLiteral("Left"), normal.x());
    windows.writeInteger(QStringLiteral("Top"), normal.y());
    windows.writeInteger(QStringLiteral("Width"), normal.width());
    windows.writeInteger(QStringLiteral("Height"), normal.height());
    SettingsKey options(SettingsRoot::User, OptionsKey);
    options.writeInteger(QStringLiteral("Splitter.Position"), m_splitter->sizes().value(0, DividerAtStart));
}

QStringList ProgramFileChooser::selectedFiles() const
{
    QStringList files;
    QModelIndexList rows = m_fileList->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        files << m_files->filePath(m_listModel->mapToSource(row));
    return files;
}

void ProgramFileChooser::showListMenu(const QPoint &position)
{
    const QModelIndex under = m_fileList->indexAt(position);
    const QString path = under.isValid() ? m_files->filePath(m_listModel->mapToSource(under)) : QString();
    const QStringList selected = selectedFiles();
    QMenu menu(this);
    if (showVersions && !path.isEmpty())
        menu.addAction(QStringLiteral("Versionen …"), this, [this, path] { showVersions(path); });
    if (compareFiles && selected.size() == 2)
        menu.addAction(QStringLiteral("Vergleichen"), this,
                       [this, selected] { compareFiles(selected.at(0), selected.at(1)); });
    if (!menu.isEmpty())
        menu.exec(m_fileList->viewport()->mapToGlobal(position));
}
