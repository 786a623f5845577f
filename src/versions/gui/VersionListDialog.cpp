#include "versions/gui/VersionListDialog.h"

#include "library/gui/MessageBox.h"
#include "versions/ProgramVersions.h"
#include "versions/gui/CompareWindow.h"
#include "versions/gui/ProgramPane.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

VersionListDialog::VersionListDialog(const QString &programPath, const VersionKeeping &keeping,
                                     QWidget *parent)
    : QDialog(parent), m_programPath(programPath), m_keeping(keeping)
{
    setObjectName(QStringLiteral("versionListDialog"));
    setWindowTitle(QStringLiteral("Versionen von %1").arg(QFileInfo(programPath).fileName()));
    m_keeping.Origin = ProgramVersions::Restored;
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("versionList"));
    m_list->setHeaderLabels(
        {QStringLiteral("Geschrieben"), QStringLiteral("Herkunft"), QStringLiteral("Größe")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_compareButton = new QPushButton(QStringLiteral("Vergleichen"), this);
    m_compareButton->setObjectName(QStringLiteral("compareButton"));
    m_openButton = new QPushButton(QStringLiteral("Öffnen"), this);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_restoreButton = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_compareButton);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_restoreButton);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(m_compareButton, &QPushButton::clicked, this, &VersionListDialog::compareChosen);
    connect(m_openButton, &QPushButton::clicked, this, &VersionListDialog::openChosen);
    connect(m_restoreButton, &QPushButton::clicked, this, &VersionListDialog::restoreChosen);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &VersionListDialog::updateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &VersionListDialog::compareChosen);
    reload();
}

void VersionListDialog::reload()
{
    m_list->clear();
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const ProgramVersions::Version &version : ProgramVersions::list(m_programPath)) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, version.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(1, version.Origin);
        item->setText(2, german.formattedDataSize(QFileInfo(version.Path).size(), 1,
                                                  QLocale::DataSizeTraditionalFormat));
        item->setData(0, Qt::UserRole, version.Path);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateButtons();
}

QString VersionListDialog::chosenVersion() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void VersionListDialog::chooseVersion(int row)
{
    m_list->setCurrentItem(m_list->topLevelItem(row));
}

int VersionListDialog::versionCount() const
{
    return m_list->topLevelItemCount();
}

void VersionListDialog::updateButtons()
{
    const bool chosen = !chosenVersion().isEmpty();
    m_compareButton->setEnabled(chosen && QFileInfo::exists(m_programPath));
    m_openButton->setEnabled(chosen);
    m_restoreButton->setEnabled(chosen);
}

void VersionListDialog::compareChosen()
{
    const QString version = chosenVersion();
    if (version.isEmpty() || !QFileInfo::exists(m_programPath))
        return;
    const QString item = m_list->currentItem()->text(0) + QLatin1Char(' ') + m_list->currentItem()->text(1);
    CompareWindow::Source now{m_programPath,
                              QStringLiteral("Jetzt: %1").arg(QDir::toNativeSeparators(m_programPath)),
                              unsavedText ? unsavedText(m_programPath) : std::nullopt};
    if (now.text)
        now.title =
            QStringLiteral("Jetzt, ungespeichert im Editor: %1").arg(QDir::toNativeSeparators(m_programPath));
    auto *window = new CompareWindow({version, QStringLiteral("Version vom %1").arg(item), std::nullopt}, now,
                                     parentWidget() ? parentWidget() : this);
    window->show();
    emit windowOpened(window);
}

void VersionListDialog::openChosen()
{
    const QString version = chosenVersion();
    if (version.isEmpty())
        return;
    QFile file(version);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox::error(this, QStringLiteral("Die Version \"%1\" kann nicht gelesen werden (%2).")
                                    .arg(QDir::toNativeSeparators(version), file.errorString()));
        return;
    }
    auto *window = new ProgramPane(parentWidget() ? parentWidget() : this);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("versionView"));
    window->setWindowTitle(QStringLiteral("%1 (schreibgeschützt)").arg(QDir::toNativeSeparators(version)));
    window->setProgram(file.readAll());
    window->resize(700, 600);
    window->show();
    emit windowOpened(window);
}

void VersionListDialog::restoreChosen()
{
    const QString version = chosenVersion();
    if (version.isEmpty())
        return;
    const QString when = m_list->currentItem()->text(0);
    if (MessageBox::question(
            this, QStringLiteral("Die Version vom %1 wiederherstellen?\nDie jetzige Fassung von %2 "
                                 "wird vorher als Version aufbewahrt.")
                      .arg(when, QFileInfo(m_programPath).fileName())) != QMessageBox::Yes)
        return;
    if (mayReplace && !mayReplace(m_programPath))
        return;
    QString error;
    if (!ProgramVersions::restore(version, m_programPath, m_keeping, &error)) {
        MessageBox::error(this, error);
        return;
    }
    reload();
    emit restored(m_programPath);
}
