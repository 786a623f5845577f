// Program files in the editor, the editor's view options and the clipboard commands. The
// commands themselves live in ProgramFiles; the handlers here hand them the window's state.

#include "app/MainWindow.h"

#include "editing/ProgramFile.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/TextFileEditor.h"
#include "selection/gui/ProgramFileChooser.h"
#include "selection/gui/SimpleBrowser.h"
#include "versions/SentProgramRecord.h"
#include "versions/VersionKeeping.h"
#include "versions/gui/CompareWindow.h"
#include "versions/gui/VersionListDialog.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

void MainWindow::createProgramFiles()
{
    m_files = new ProgramFiles([this] { return profile().SourcePath; }, *m_editor, *m_programNameEdit,
                               *m_extensionEdit, this, this);
    connect(m_files, &ProgramFiles::programShown, this, [this](const QString &path) {
        showStatus(StatusPanel::Detail, path);
        setSendPicture(path.isEmpty() ? 0 : 1);
        showModifiedMarks(); // another program, or none
    });
    connect(m_files, &ProgramFiles::message, this,
            [this](const QString &text) { showStatus(StatusPanel::Activity, text); });
    // The file commands go straight to the program files and the editor.
    connect(m_editButton, &QToolButton::clicked, m_files, &ProgramFiles::toggleEditing);
    connect(m_editingAction, &QAction::triggered, m_files, &ProgramFiles::toggleEditing);
    connect(m_extensionEdit, &QLineEdit::textChanged, m_files, &ProgramFiles::onExtensionEdited);
    connect(m_storeButton, &QToolButton::clicked, m_files, &ProgramFiles::storeInSourceFolder);
    connect(m_newProgramAction, &QAction::triggered, m_files, &ProgramFiles::createFromTemplate);
    connect(m_saveAsAction, &QAction::triggered, m_files, &ProgramFiles::saveAs);
    // Ctrl+S writes the program to its own file and leaves it open: it never renames or
    // closes it, as the store button does.
    connect(m_saveInPlaceAction, &QAction::triggered, m_files, &ProgramFiles::saveInPlace);
    connect(m_deleteAction, &QAction::triggered, m_files, &ProgramFiles::deleteProgram);
    connect(m_versionsAction, &QAction::triggered, this, [this] { showVersions(); });
    connect(m_copyLinesAction, &QAction::triggered, m_editor, &TextFileEditor::copySelectionToClipboard);
    connect(m_pasteLinesAction, &QAction::triggered, m_editor, &TextFileEditor::pasteClipboard);
    // Unsaved edits show as "*" before the name, in the name field and in the window title.
    m_modifiedMark = new QLabel(QStringLiteral("*"), m_programNameEdit);
    m_modifiedMark->setObjectName(QStringLiteral("modifiedMark"));
    m_modifiedMark->setFont(m_programNameEdit->font());
    m_modifiedMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_modifiedMark->adjustSize();
    m_modifiedMark->hide();
    m_programNameEdit->installEventFilter(this);
    connect(m_editor, &TextFileEditor::modificationChanged, this, &MainWindow::showModifiedMarks);
    connect(m_editor, &TextFileEditor::readOnlyChanged, this, &MainWindow::showModifiedMarks);
    m_files->chooseSimple = [this](const QString &folder, const QString &name, const QString &ext) {
        return chooseProgramFile(this, folder, name, ext);
    };
    m_files->versionKeeping = [this](const QString &path, const QString &origin) {
        return versionKeepingFor(profile(), path, origin);
    };
    m_files->chooseExplorer = [this](const QString &explorerFileName) {
        m_fileChooser->setStartFolder(m_explorerFolder);
        m_fileChooser->setSentRecordFile(SentProgramRecord::fileFor(profile()));
        return m_fileChooser->choose(explorerFileName);
    };
}

void MainWindow::showVersions(const QString &path)
{
    const QString program = !path.isEmpty()            ? path
                            : !currentFile().isEmpty() ? currentFile()
                                                       : m_files->NamedFile;
    if (program.isEmpty())
        return;
    // Over the file window while it is open (it is modal), else over the main window.
    QWidget *over = m_fileChooser->isVisible() ? static_cast<QWidget *>(m_fileChooser) : this;
    auto *dialog = new VersionListDialog(
        program, versionKeepingFor(profile(), program, ProgramVersions::Restored), over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->mayReplace = [this](const QString &target) {
        // Unsaved edits of the program in the editor are saved or dropped as the user says.
        if (currentFile().isEmpty() || QFileInfo(target) != QFileInfo(currentFile()))
            return true;
        return m_files->askToSaveEdits() != ProgramFiles::EditsOutcome::Cancelled;
    };
    dialog->unsavedText = [this](const QString &target) { return unsavedTextOf(target); };
    connect(dialog, &VersionListDialog::restored, this, [this](const QString &target) {
        if (!currentFile().isEmpty() && QFileInfo(target) == QFileInfo(currentFile()))
            openProgram(currentFile()); // the editor shows what the file holds now
        showStatus(StatusPanel::Activity,
                   QStringLiteral("%1 wiederhergestellt").arg(QFileInfo(target).fileName()));
    });
    dialog->show();
}

void MainWindow::compareFiles(const QString &left, const QString &right)
{
    QWidget *over = m_fileChooser->isVisible() ? static_cast<QWidget *>(m_fileChooser) : this;
    // The program in the editor is compared as the editor holds it, unsaved edits included.
    const auto source = [this](const QString &path) {
        CompareWindow::Source side{path, QDir::toNativeSeparators(path), unsavedTextOf(path)};
        if (side.text)
            side.title = QStringLiteral("%1 (ungespeichert im Editor)").arg(side.title);
        return side;
    };
    auto *window = new CompareWindow(source(left), source(right), over);
    window->show();
}

std::optional<QByteArray> MainWindow::unsavedTextOf(const QString &path) const
{
    if (!m_editor->isOpen() || !m_editor->isModified() || currentFile().isEmpty() ||
        QFileInfo(path) != QFileInfo(currentFile()))
        return std::nullopt;
    return ProgramFile::contents(m_editor->document());
}

QString MainWindow::currentFile() const
{
    return m_files->CurrentFile;
}

bool MainWindow::openProgram(const QString &path)
{
    return m_files->openProgram(path);
}

void MainWindow::closeProgram()
{
    m_files->closeProgram();
}

bool MainWindow::saveFile(const QString &path, const QString &origin)
{
    return m_files->saveProgram(path, origin);
}

void MainWindow::openNamedProgram()
{
    m_files->UseSimpleBrowser = m_useSimpleBrowser;
    m_files->openNamedProgram();
}

void MainWindow::onProgramNameEdited()
{
    m_files->onNameEdited();
    placeModifiedMark();
}

void MainWindow::showModifiedMarks()
{
    const bool modified = m_editor->isOpen() && m_editor->isModified();
    const bool readOnly = m_editor->isOpen() && m_editor->isReadOnly();
    const QString name = m_files->programName();
    const QString state = readOnly ? QStringLiteral(" (") + ReadOnlyHint + QLatin1Char(')') : QString();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Wendrix")
                                  : (modified ? QStringLiteral("*") : QString()) + name + state +
                                        QStringLiteral(" - Wendrix"));
    m_editStateLabel->setText(readOnly ? ReadOnlyMark : QString());
    m_editStateLabel->setToolTip(readOnly ? ReadOnlyHint : QString());
    m_editStateLabel->setVisible(readOnly);
    const bool utf8 = m_editor->document().fileEncoding() == TextDocument::FileEncoding::Utf8;
    m_encodingLabel->setText(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("ANSI 1252"));
    m_encodingLabel->setToolTip(
        utf8 ? QStringLiteral("Das Programm ist in UTF-8 geschrieben und wird in UTF-8 gespeichert")
             : QStringLiteral("Das Programm ist in Windows-Codepage 1252 (ANSI) geschrieben"));
    m_encodingLabel->setVisible(m_editor->isOpen());
    const bool editable = m_editor->isOpen() && !m_editor->isReadOnly();
    m_editButton->setToolTip(EditButtonHints[editable ? 1 : 0]);
    m_editingAction->setEnabled(m_editor->isOpen());
    m_editingAction->setChecked(editable);
    m_modifiedMark->setVisible(modified);
    placeModifiedMark();
}

// The mark stands just before the name, which the field shows at its right edge.
void MainWindow::placeModifiedMark()
{
    if (!m_modifiedMark || m_modifiedMark->isHidden())
        return;
    const int frame =
        m_programNameEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_programNameEdit);
    const int textRight = m_programNameEdit->width() - frame - m_programNameEdit->textMargins().right() - 2;
    const int textWidth = m_programNameEdit->fontMetrics().horizontalAdvance(m_programNameEdit->text());
    const int x = std::max(frame, textRight - textWidth - m_modifiedMark->width() - 1);
    m_modifiedMark->move(x, (m_programNameEdit->height() - m_modifiedMark->height()) / 2);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_programNameEdit && event->type() == QEvent::Resize)
        placeModifiedMark();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::applyShowRules()
{
    m_editor->setShowRules(m_showRulesAction->isChecked());
}

void MainWindow::applyShowLineNumbers()
{
    m_editor->setShowLineNumbers(m_showLineNumbersAction->isChecked());
}

void MainWindow::applySyntaxHighlighting()
{
    m_editor->setHighlighting(m_syntaxHighlightingAction->isChecked());
}

void MainWindow::applyMakeBackup()
{
    m_editor->setMakeBackup(m_makeBackupAction->isChecked());
}

void MainWindow::applySimpleBrowser()
{
    m_useSimpleBrowser = m_simpleBrowserAction->isChecked();
}

void MainWindow::applyEditorOptions()
{
    m_editor->setShowRules(m_showRulesAction->isChecked());
    m_editor->setShowLineNumbers(m_showLineNumbersAction->isChecked());
    m_editor->setHighlighting(m_syntaxHighlightingAction->isChecked());
    m_editor->setMakeBackup(m_makeBackupAction->isChecked());
}
