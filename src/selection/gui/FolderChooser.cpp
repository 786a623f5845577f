#include "selection/gui/FolderChooser.h"

#include "app/EnterKeyConfirms.h"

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

QToolButton *FlatButton(const QString &caption, QStyle::StandardPixmap glyph, QWidget *parent)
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

TPathDialog::TPathDialog(QWidget *parent) : QDialog(parent), m_folders(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("PathDialog"));
    setWindowTitle(QStringLiteral("Verzeichnis wählen"));
    resize(344, 429);

    auto *Panel1 = new QWidget(this);
    EdPathSelect = new QLineEdit(Panel1);
    EdPathSelect->setObjectName(QStringLiteral("EdPathSelect"));
    EdPathSelect->setReadOnly(true);
    EdPathSelect->setFrame(false);
    QPalette info = EdPathSelect->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));
    info.setColor(QPalette::Text, Qt::blue);
    EdPathSelect->setPalette(info);
    QFont bold = EdPathSelect->font();
    bold.setBold(true);
    EdPathSelect->setFont(bold);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(EdPathSelect);

    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QString());
    PathTree = new QTreeView(this);
    PathTree->setObjectName(QStringLiteral("PathTree"));
    PathTree->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        PathTree->hideColumn(column);
    PathTree->setHeaderHidden(true);
    PathTree->setRootIsDecorated(false);
    PathTree->setExpandsOnDoubleClick(false);
    QPalette tree = PathTree->palette();
    tree.setColor(QPalette::Base, Qt::white);
    tree.setColor(QPalette::Text, QColor(0, 0, 128));
    PathTree->setPalette(tree);
    PathTree->setFont(bold);
    PathTree->installEventFilter(this);

    auto *Panel2 = new QWidget(this);
    ButtonSelect = FlatButton(QStringLiteral("Übernehmen"), QStyle::SP_DialogApplyButton, Panel2);
    ButtonSelect->setObjectName(QStringLiteral("ButtonSelect"));
    ButtonCancel = FlatButton(QStringLiteral("Abbrechen"), QStyle::SP_DialogCancelButton, Panel2);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addWidget(ButtonSelect);
    bottom->addStretch(1);
    bottom->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(PathTree, 1);
    layout->addWidget(Panel2);

    connect(PathTree, &QTreeView::clicked, this, &TPathDialog::PathTreeClick);
    // The tree fills its folders in the background, which moves the selected one; until the
    // user takes over, it is brought back into view each time.
    connect(PathTree, &QTreeView::pressed, this, [this] { m_folderToShow.clear(); });
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &TPathDialog::ShowSelectedFolder);
    connect(PathTree, &QTreeView::doubleClicked, this, &TPathDialog::PathTreeDblClick);
    connect(ButtonSelect, &QToolButton::clicked, this, &TPathDialog::ButtonSelectClick);
    new EnterKeyConfirms(this, ButtonSelect);
    connect(ButtonCancel, &QToolButton::clicked, this, &TPathDialog::ButtonCancelClick);
}

bool TPathDialog::SelectFolder(const QString &path)
{
    const QModelIndex index = m_folders->index(path);
    if (path.isEmpty() || !index.isValid() || !QFileInfo(path).isDir())
        return false;
    PathTree->setCurrentIndex(index);
    PathTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_folderToShow = path;
    EdPathSelect->setText(SelectedTreePath());
    return true;
}

QString TPathDialog::Choose(const QString &startFolder)
{
    SelectedPath = startFolder;
    // A folder that does not exist yet opens the tree at the nearest one above it that does,
    // not at the top of the file system.
    QString shown = QDir::cleanPath(QDir::fromNativeSeparators(startFolder));
    while (!startFolder.isEmpty() && !SelectFolder(shown)) {
        const QString above = QFileInfo(shown).path();
        if (above == shown || above.isEmpty() || above == QLatin1String("."))
            break;
        shown = above;
    }
    return exec() == QDialog::Accepted ? SelectedPath : QString();
}

QString TPathDialog::SelectedTreePath() const
{
    const QModelIndex current = PathTree->currentIndex();
    return current.isValid() ? QDir::toNativeSeparators(m_folders->filePath(current)) : QString();
}

void TPathDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TPathDialog::ShowSelectedFolder()
{
    if (!m_folderToShow.isEmpty())
        PathTree->scrollTo(m_folders->index(m_folderToShow), QAbstractItemView::PositionAtCenter);
}

void TPathDialog::FormActivate()
{
    ShowSelectedFolder();
    EdPathSelect->setText(SelectedTreePath());
}

void TPathDialog::PathTreeClick()
{
    EdPathSelect->setText(SelectedTreePath());
}

void TPathDialog::PathTreeDblClick()
{
    ButtonSelectClick();
}

void TPathDialog::PathTreeKeyPress()
{
    ButtonSelectClick();
}

bool TPathDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PathTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        m_folderToShow.clear();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PathTreeKeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPathDialog::ButtonSelectClick()
{
    const QString path = SelectedTreePath();
    if (path.isEmpty())
        return;
    SelectedPath = path;
    accept();
}

void TPathDialog::ButtonCancelClick()
{
    reject();
}
