#include "selection/gui/ProgramFileChooser.h"

#include "app/EnterKeyConfirms.h"
#include "library/ApplicationError.h"
#include "library/TextHelpers.h"
#include "platform/SettingsKey.h"
#include "selection/ExplorerFilter.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString WindowsKey = QStringLiteral("\\SOFTWARE\\Wendrix\\Browser\\Windows");
const QString OptionsKey = QStringLiteral("\\SOFTWARE\\Wendrix\\Browser\\Options");
const QColor InfoColour(255, 255, 225);
constexpr int DividerAtStart = 192;

void SetInfoColour(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, InfoColour);
    widget->setPalette(palette);
}

} // namespace

// The files of the list's folder that pass the name and extension fields, sorted by the
// clicked column (names by default).
class ExplorerListModel : public QSortFilterProxyModel
{
public:
    ExplorerListModel(QFileSystemModel *files, QObject *parent)
        : QSortFilterProxyModel(parent), m_files(files)
    {
        setSourceModel(files);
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
        return ExplorerListsFile(m_files->fileName(index), m_name, m_extension);
    }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        switch (left.column()) {
        case 1:
            return m_files->size(left) < m_files->size(right);
        case 3:
            return m_files->lastModified(left) < m_files->lastModified(right);
        default:
            return ExplorerNameLess(left.data().toString(), right.data().toString());
        }
    }

private:
    QFileSystemModel *m_files;
    QString m_name;
    QString m_extension;
};

TdlgExplorer::TdlgExplorer(QWidget *parent)
    : QDialog(parent), PanelHrader(new QWidget(this)), ShellComboBox(new QComboBox(PanelHrader)),
      edName(new QLineEdit(QStringLiteral("*"), PanelHrader)),
      edFilter(new QLineEdit(QStringLiteral("nc"), PanelHrader)), sbSelect(new QToolButton(PanelHrader)),
      Splitter(new QSplitter(this)), ShellTree(new QTreeView(Splitter)), ShellList(new QTreeView(Splitter)),
      m_folders(new QFileSystemModel(this)), m_files(new QFileSystemModel(this)),
      m_listModel(new ExplorerListModel(m_files, this))
{
    setObjectName(QStringLiteral("dlgExplorer"));
    setWindowTitle(QStringLiteral("Dateiauswahl"));
    resize(795, 492);

    PanelHrader->setObjectName(QStringLiteral("PanelHrader"));
    PanelHrader->setFixedHeight(44);
    ShellComboBox->setObjectName(QStringLiteral("ShellComboBox"));
    ShellComboBox->setMaxVisibleItems(8);
    edName->setObjectName(QStringLiteral("edName"));
    edFilter->setObjectName(QStringLiteral("edFilter"));
    SetInfoColour(edName);
    SetInfoColour(edFilter);
    sbSelect->setObjectName(QStringLiteral("sbSelect"));
    sbSelect->setAutoRaise(true);
    sbSelect->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    sbSelect->setIconSize(QSize(28, 28));
    sbSelect->setToolTip(QStringLiteral("Datei übernehmen"));

    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QString());
    ShellTree->setObjectName(QStringLiteral("ShellTree"));
    ShellTree->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        ShellTree->hideColumn(column);
    ShellTree->setHeaderHidden(true);
    ShellTree->setRootIsDecorated(false);
    ShellTree->setFrameShape(QFrame::NoFrame);

    m_files->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    ShellList->setObjectName(QStringLiteral("ShellList"));
    ShellList->setModel(m_listModel);
    ShellList->setRootIsDecorated(false);
    ShellList->setItemsExpandable(false);
    ShellList->setFrameShape(QFrame::NoFrame);
    ShellList->header()->setSectionsClickable(true);
    ShellList->header()->setSortIndicatorShown(true);
    ShellList->sortByColumn(0, Qt::AscendingOrder);
    ShellList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellList->header()->resizeSection(0, 260);
    ShellList->hideColumn(2); // the system's file types name .nc files after other programs

    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Splitter->setSizes({DividerAtStart, 795 - DividerAtStart});

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    for (int panel = 0; panel < 2; ++panel) {
        StatusPanels[panel] = new QLabel(status);
        StatusPanels[panel]->setMinimumWidth(50);
        status->addWidget(StatusPanels[panel], panel);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelHrader);
    layout->addWidget(Splitter, 1);
    layout->addWidget(status);

    connect(ShellTree, &QTreeView::clicked, this, &TdlgExplorer::ShellTreeClick);
    connect(ShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    ShowFolder(m_folders->filePath(current));
            });
    connect(ShellComboBox, &QComboBox::activated, this, &TdlgExplorer::ShellComboBoxClick);
    connect(ShellList, &QTreeView::clicked, this, &TdlgExplorer::ShellListClick);
    connect(ShellList, &QTreeView::doubleClicked, this, &TdlgExplorer::ShellListDblClick);
    connect(ShellList->header(), &QHeaderView::sectionClicked, this, &TdlgExplorer::ShellListColumnClick);
    connect(sbSelect, &QToolButton::clicked, this, &TdlgExplorer::sbSelectClick);
    // By keyboard: the arrow keys choose the file as a click does, Enter takes it.
    connect(ShellList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // Only the user's moves: the list refilling itself chooses nothing.
                if (current.isValid() && ShellList->hasFocus() &&
                    ShellList->selectionModel()->isSelected(current))
                    ShellListClick();
            });
    new EnterKeyConfirms(ShellList, sbSelect);
    connect(edName, &QLineEdit::textChanged, this, &TdlgExplorer::edNameChange);
    connect(edFilter, &QLineEdit::textChanged, this, &TdlgExplorer::edFilterChange);
    connect(edName, &QLineEdit::returnPressed, this, &TdlgExplorer::FillListAnew);
    connect(edFilter, &QLineEdit::returnPressed, this, &TdlgExplorer::FillListAnew);
    connect(Splitter, &QSplitter::splitterMoved, this, &TdlgExplorer::SplitterResize);
    connect(m_files, &QFileSystemModel::directoryLoaded, this, &TdlgExplorer::UpdateFileCount);
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &TdlgExplorer::FolderLoaded);
    connect(ShellTree, &QTreeView::pressed, this, [this] { m_folderToShow.clear(); });
    connect(m_listModel, &QAbstractItemModel::rowsInserted, this, &TdlgExplorer::UpdateFileCount);
    connect(m_listModel, &QAbstractItemModel::rowsRemoved, this, &TdlgExplorer::UpdateFileCount);
    connect(m_listModel, &QAbstractItemModel::layoutChanged, this, &TdlgExplorer::UpdateFileCount);
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &TdlgExplorer::UpdateFileCount);
}

TdlgExplorer::~TdlgExplorer() = default;

QString TdlgExplorer::Choose(const QString &explorerFileName)
{
    ExplorerFileName = explorerFileName;
    if (exec() != QDialog::Accepted)
        return QString();
    return ExplorerFileName;
}

QStringList TdlgExplorer::listedFiles() const
{
    QStringList names;
    const QModelIndex root = ShellList->rootIndex();
    for (int row = 0; row < m_listModel->rowCount(root); ++row)
        names << m_listModel->index(row, 0, root).data().toString();
    return names;
}

QString TdlgExplorer::statusPanel(int panel) const
{
    return StatusPanels[panel]->text();
}

// ---- activation and layout ----

void TdlgExplorer::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TdlgExplorer::showEvent(QShowEvent *event)
{
    if (!m_stateRestored) {
        RestoreState();
        m_stateRestored = true;
    }
    QDialog::showEvent(event);
    LayoutHeader();
}

void TdlgExplorer::done(int result)
{
    StoreState();
    m_reportedFolder.clear();
    QDialog::done(result);
}

void TdlgExplorer::FormActivate()
{
    LayoutHeader();
    edName->setText(FileNameWithoutExt(ExplorerFileName));
    edFilter->setText(ExtensionWithoutDot(ExplorerFileName));
    const QModelIndex folder = m_folders->index(ExplorerFolder);
    if (folder.isValid() && QFileInfo(ExplorerFolder).isDir()) {
        RootTreeAbove(ExplorerFolder);
        ShellTree->setCurrentIndex(folder);
        KeepInView(ExplorerFolder);
        m_reportedFolder.clear();
    } else if (ExplorerFolder != m_reportedFolder) {
        // Closing the message activates this window again; the same folder is not reported
        // a second time while the window stays open.
        m_reportedFolder = ExplorerFolder;
        ShowApplicationError(
            QStringLiteral("Der Ordner \"%1\" kann nicht angezeigt werden: er existiert nicht.")
                .arg(QDir::toNativeSeparators(ExplorerFolder)));
    }
    ShellTree->viewport()->update();
    ShellTree->setFocus();
    FillListAnew();
}

void TdlgExplorer::LayoutHeader()
{
    const int divider = Splitter->sizes().value(0, DividerAtStart);
    ShellComboBox->setGeometry(4, 10, std::max(60, divider - 8), 24);
    const int nameLeft = divider + Splitter->handleWidth() + 10;
    const int selectLeft = PanelHrader->width() - 44;
    edName->setGeometry(nameLeft, 10, std::max(80, std::min(220, selectLeft - nameLeft - 80)), 24);
    edFilter->setGeometry(edName->geometry().right() + 1 + 5, 10, 60, 24);
    sbSelect->setGeometry(selectLeft, 2, 40, 40);
}

void TdlgExplorer::SplitterResize()
{
    LayoutHeader();
}

void TdlgExplorer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutHeader();
}

// ---- folders ----

void TdlgExplorer::ShowFolder(const QString &path)
{
    if (path == m_files->rootPath() && ShellList->rootIndex().isValid())
        return;
    const QModelIndex sourceRoot = m_files->setRootPath(path);
    ShellList->setRootIndex(m_listModel->mapFromSource(sourceRoot));
    UpdateFolderChoices(path);
    UpdateFileCount();
}

void TdlgExplorer::UpdateFolderChoices(const QString &path)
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
    ShellComboBox->clear();
    for (const QString &folder : folders)
        ShellComboBox->addItem(m_folders->iconProvider()->icon(QFileInfo(folder)),
                               QDir::toNativeSeparators(folder), folder);
    ShellComboBox->setCurrentIndex(static_cast<int>(folders.indexOf(QDir(path).absolutePath())));
}

void TdlgExplorer::ShellTreeClick()
{
    const QModelIndex current = ShellTree->currentIndex();
    StatusPanels[1]->setText(current.isValid() ? QDir::toNativeSeparators(m_folders->filePath(current))
                                               : QString());
    ExplorerFileName.clear();
}

void TdlgExplorer::ShellComboBoxClick()
{
    const QString folder = ShellComboBox->currentData().toString();
    const QModelIndex index = m_folders->index(folder);
    if (!index.isValid())
        return;
    // A folder above the tree's start moves the start up.
    const QString top = QDir::cleanPath(m_folders->filePath(ShellTree->rootIndex()));
    const bool inTree = top.isEmpty() || top == QLatin1String("/") || folder == top ||
                        folder.startsWith(top + QLatin1Char('/'));
    if (!inTree)
        RootTreeAbove(folder);
    ShellTree->setCurrentIndex(index);
    KeepInView(folder);
    ShellTree->expand(index);
    ShellTree->setFocus();
    FillListAnew();
}

void TdlgExplorer::RootTreeAbove(const QString &folder)
{
    QDir above(folder);
    const QModelIndex top = above.cdUp() ? m_folders->index(above.absolutePath()) : QModelIndex();
    ShellTree->setRootIndex(top);
}

// The tree fills its folders in the background, and every folder filled above the chosen one
// moves it; until the user takes over, it is brought back into view each time.
void TdlgExplorer::KeepInView(const QString &folder)
{
    m_folderToShow = folder;
    ShellTree->scrollTo(m_folders->index(folder), QAbstractItemView::PositionAtCenter);
}

void TdlgExplorer::FolderLoaded()
{
    if (!m_folderToShow.isEmpty())
        ShellTree->scrollTo(m_folders->index(m_folderToShow), QAbstractItemView::PositionAtCenter);
}

// ---- the file list ----

void TdlgExplorer::FillListAnew()
{
    m_listModel->setFilters(edName->text(), edFilter->text());
    UpdateFileCount();
}

void TdlgExplorer::UpdateFileCount()
{
    StatusPanels[0]->setText(QString::number(m_listModel->rowCount(ShellList->rootIndex())));
}

QString TdlgExplorer::SelectedListPath() const
{
    const QModelIndex current = ShellList->currentIndex();
    if (!current.isValid() || !ShellList->selectionModel()->isSelected(current))
        return QString();
    return m_files->filePath(m_listModel->mapToSource(current));
}

void TdlgExplorer::ShellListClick()
{
    ExplorerFileName.clear();
    const QString path = SelectedListPath();
    if (path.isEmpty()) {
        StatusPanels[1]->clear();
        return;
    }
    if (QFileInfo(path).isFile()) {
        StatusPanels[1]->setText(QDir::toNativeSeparators(path));
        ExplorerFileName = path;
    }
}

void TdlgExplorer::ShellListDblClick()
{
    ExplorerFileName.clear();
    const QString path = SelectedListPath();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ExplorerFileName = path;
    sbSelectClick();
}

void TdlgExplorer::sbSelectClick()
{
    if (!ExplorerFileName.isEmpty())
        accept();
}

void TdlgExplorer::edNameChange()
{
    FillListAnew();
}

void TdlgExplorer::edFilterChange()
{
    FillListAnew();
}

void TdlgExplorer::ShellListColumnClick(int column)
{
    // The view sorts by the clicked column; the same column again turns the order round.
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    const Qt::SortOrder order = m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    ShellList->header()->setSortIndicator(column, order);
    ShellList->sortByColumn(column, order);
}

// ---- stored state ----

void TdlgExplorer::RestoreState()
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
            Splitter->setSizes({divider, std::max(100, width() - divider)});
    } catch (const SettingsError &) {
    }
}

void TdlgExplorer::StoreState() const
{
    SettingsKey windows(SettingsRoot::User, WindowsKey);
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    windows.writeInteger(QStringLiteral("State"), isMaximized() ? 2 : 0);
    windows.writeInteger(QStringLiteral("Left"), normal.x());
    windows.writeInteger(QStringLiteral("Top"), normal.y());
    windows.writeInteger(QStringLiteral("Width"), normal.width());
    windows.writeInteger(QStringLiteral("Height"), normal.height());
    SettingsKey options(SettingsRoot::User, OptionsKey);
    options.writeInteger(QStringLiteral("Splitter.Position"), Splitter->sizes().value(0, DividerAtStart));
}
