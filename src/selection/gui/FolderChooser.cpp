#include "selection/gui/FolderChooser.h"

#include "library/gui/EnterKeyConfirms.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QToolButton *flatButton(const QString &caption, QStyle::StandardPixmap glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft); // the glyph right of the caption
    button->setAutoRaise(true);
    return button;
}

} // namespace

FolderChooser::FolderChooser(QWidget *parent) : QDialog(parent), m_folders(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("FolderChooser"));
    setWindowTitle(QStringLiteral("Verzeichnis wählen"));
    resize(344, 429);

    auto *pathPanel = new QWidget(this);
    m_pathEdit = new QLineEdit(pathPanel);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_pathEdit->setReadOnly(true);
    m_pathEdit->setFrame(false);
    QPalette info = m_pathEdit->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));
    info.setColor(QPalette::Text, Qt::blue);
    m_pathEdit->setPalette(info);
    QFont bold = m_pathEdit->font();
    bold.setBold(true);
    m_pathEdit->setFont(bold);
    auto *top = new QHBoxLayout(pathPanel);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(m_pathEdit);

    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QString());
    m_folderTree = new QTreeView(this);
    m_folderTree->setObjectName(QStringLiteral("folderTree"));
    m_folderTree->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_folderTree->hideColumn(column);
    m_folderTree->setHeaderHidden(true);
    m_folderTree->setRootIsDecorated(false);
    m_folderTree->setExpandsOnDoubleClick(false);
    QPalette tree = m_folderTree->palette();
    tree.setColor(QPalette::Base, Qt::white);
    tree.setColor(QPalette::Text, QColor(0, 0, 128));
    m_folderTree->setPalette(tree);
    m_folderTree->setFont(bold);
    m_folderTree->installEventFilter(this);

    auto *buttonPanel = new QWidget(this);
    m_selectButton = flatButton(QStringLiteral("Übernehmen"), QStyle::SP_DialogApplyButton, buttonPanel);
    m_selectButton->setObjectName(QStringLiteral("selectButton"));
    m_cancelButton = flatButton(QStringLiteral("Abbrechen"), QStyle::SP_DialogCancelButton, buttonPanel);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *bottom = new QHBoxLayout(buttonPanel);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addWidget(m_selectButton);
    bottom->addStretch(1);
    bottom->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pathPanel);
    layout->addWidget(m_folderTree, 1);
    layout->addWidget(buttonPanel);

    connect(m_folderTree, &QTreeView::clicked, this, &FolderChooser::showTreeSelection);
    // The tree fills its folders in the background, which moves the selected one; until the
    // user takes over, it is brought back into view each time.
    connect(m_folderTree, &QTreeView::pressed, this, [this] { m_folderToShow.clear(); });
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &FolderChooser::keepSelectedFolderInView);
    connect(m_folderTree, &QTreeView::doubleClicked, this, &FolderChooser::takeSelectedFolder);
    connect(m_selectButton, &QToolButton::clicked, this, &FolderChooser::takeSelectedFolder);
    new EnterKeyConfirms(this, m_selectButton);
    connect(m_cancelButton, &QToolButton::clicked, this, &QDialog::reject);
}

bool FolderChooser::selectFolder(const QString &path)
{
    const QModelIndex index = m_folders->index(path);
    if (path.isEmpty() || !index.isValid() || !QFileInfo(path).isDir())
        return false;
    m_folderTree->setCurrentIndex(index);
    m_folderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_folderToShow = path;
    m_pathEdit->setText(selectedTreePath());
    return true;
}

QString FolderChooser::choose(const QString &startFolder)
{
    m_selectedPath = startFolder;
    // A folder that does not exist yet opens the tree at the nearest one above it that does,
    // not at the top of the file system.
    QString shown = QDir::cleanPath(QDir::fromNativeSeparators(startFolder));
    while (!startFolder.isEmpty() && !selectFolder(shown)) {
        const QString above = QFileInfo(shown).path();
        if (above == shown || above.isEmpty() || above == QLatin1String("."))
            break;
        shown = above;
    }
    return exec() == QDialog::Accepted ? m_selectedPath : QString();
}

QString FolderChooser::selectedTreePath() const
{
    const QModelIndex current = m_folderTree->currentIndex();
    return current.isValid() ? QDir::toNativeSeparators(m_folders->filePath(current)) : QString();
}

void FolderChooser::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivated();
}

void FolderChooser::keepSelectedFolderInView()
{
    if (!m_folderToShow.isEmpty())
        m_folderTree->scrollTo(m_folders->index(m_folderToShow), QAbstractItemView::PositionAtCenter);
}

void FolderChooser::onActivated()
{
    keepSelectedFolderInView();
    m_pathEdit->setText(selectedTreePath());
}

void FolderChooser::showTreeSelection()
{
    m_pathEdit->setText(selectedTreePath());
}

bool FolderChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_folderTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        m_folderToShow.clear();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeSelectedFolder();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FolderChooser::takeSelectedFolder()
{
    const QString path = selectedTreePath();
    if (path.isEmpty())
        return;
    m_selectedPath = path;
    accept();
}
