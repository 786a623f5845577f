// Renumbering, find and replace, and printing of the main window.

#include "app/MainWindow.h"
#include "editing/Renumbering.h"
#include "editing/ReplaceRun.h"
#include "editing/gui/FindDialog.h"
#include "editing/gui/ProgramFiles.h"
#include "editing/gui/ReplaceDialog.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ApplicationError.h"
#include "library/ProgramPrinter.h"
#include "library/gui/MessageBox.h"
#include "library/gui/PrinterTextDevice.h"

#include <QAction>

void MainWindow::renumberProgram()
{
    renumberShownProgram(false);
}

// Renumbering is an edit of the program in the editor: one step that Undo takes back whole.
// The program is open for editing afterwards (Undo needs that), and its file holds the
// renumbered text, as the send and the machine expect it.
void MainWindow::renumberShownProgram(bool asStored)
{
    if (!m_editor->isOpen() || currentFile().isEmpty())
        return;
    const QString path = currentFile();
    if (asStored && !openProgram(path)) // the edits were dropped: the program as stored
        return;
    if (m_editor->isReadOnly())
        m_files->toggleEditing();
    m_editor->renumber(RenumberLayout::fromProfile(profile()));
    // A failure has been reported; the renumbered text stays in the editor.
    saveFile(path, ProgramVersions::Renumbered);
}

void MainWindow::find()
{
    if (m_editor->textSize() == 0)
        return;
    if (m_findDialog->exec() != QDialog::Accepted)
        return;
    const QString text = m_findDialog->searchText();
    if (!m_editor->searchText(text, m_findDialog->options()))
        MessageBox::information(this,
                                QStringLiteral("Suchwort '") + text + QStringLiteral("' nicht gefunden"));
    updateFindNextAction();
}

void MainWindow::findNext()
{
    // Goes on from the caret with the find dialog's text and options, never from the start.
    SearchOptions options = m_findDialog->options();
    options.wholeText = false;
    const QString text = m_findDialog->searchText();
    if (!m_editor->searchText(text, options))
        MessageBox::information(this,
                                QStringLiteral("Suchwort '") + text + QStringLiteral("' nicht gefunden"));
}

void MainWindow::replace()
{
    if (m_editor->textSize() == 0)
        return;
    const int result = m_replaceDialog->exec();
    if (result != QDialog::Accepted && result != ReplaceDialog::ReplaceAllResult)
        return;
    // A read-only program is never changed: rather than report a word that is there as not
    // found, offer to release it for editing as the edit button does.
    if (m_editor->isReadOnly()) {
        if (MessageBox::question(
                this, QStringLiteral("Das Programm ist schreibgeschützt. Zum Bearbeiten freigeben?")) !=
            QMessageBox::Yes)
            return;
        m_files->toggleEditing();
        if (m_editor->isReadOnly())
            return;
    }
    SearchOptions options = m_replaceDialog->options();
    options.replaceAll = result == ReplaceDialog::ReplaceAllResult;
    const QString search = m_replaceDialog->searchText();
    const ReplaceRunResult run =
        runReplace(*m_editor, search, m_replaceDialog->replacement(), options, [this] {
            switch (MessageBox::question(this, QStringLiteral("Ersetzen?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                return ReplaceAnswer::Yes;
            case QMessageBox::No:
                return ReplaceAnswer::No;
            default:
                return ReplaceAnswer::Cancel;
            }
        });
    if (run.refused)
        return; // the editor has shown why; the run ends here
    if (run.notFound)
        MessageBox::information(this,
                                QStringLiteral("Suchwort'") + search + QStringLiteral("' nicht gefunden"));
    updateFindNextAction();
}

void MainWindow::updateFindNextAction()
{
    m_findNextAction->setEnabled(m_editor->textSize() > 0 && !m_findDialog->searchText().isEmpty());
}

void MainWindow::printProgram()
{
    if (!m_editor->isOpen())
        return;
    PrinterTextDevice printer;
    const PrintResult result = printProgramFile(m_editor->fileName(), printer);
    if (result.kind == PrintResult::InputOutputError)
        MessageBox::error(this, QStringLiteral("Drucker-Fehler"));
    else if (result.kind == PrintResult::OtherError)
        showApplicationError(result.message);
}
