// Renumbering, find and replace, and printing of the main window.

#include "app/WendrixMain.h"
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

void TMainApp::smSortierenClick()
{
    renumberShownProgram(true);
}

void TMainApp::renumberShownProgram(bool saveFirst)
{
    if (!Editor->IsOpen() || CurrentFile().isEmpty())
        return;
    const QString path = CurrentFile();
    // The renumbering works on the file: store the editor's text first (the file as it was
    // becomes the backup when backups are on).
    if (saveFirst && !SaveFile(path))
        return;
    QString error;
    if (!RenumberFile(path, RenumberLayout::FromProfile(Profile), &error)) {
        ShowApplicationError(error);
        return;
    }
    OpenProgram(path);
}

void TMainApp::SuchenClick()
{
    if (Editor->TextSize() == 0)
        return;
    if (FindDialog->exec() != QDialog::Accepted)
        return;
    const QString text = FindDialog->searchText();
    if (!Editor->SearchText(text, FindDialog->options()))
        MessageBox::information(this,
                                QStringLiteral("Suchwort '") + text + QStringLiteral("' nicht gefunden"));
    mEditorRootClick();
}

void TMainApp::SucheWeiterClick()
{
    // Goes on from the caret with the find dialog's text and options, never from the start.
    SearchOptions options = FindDialog->options();
    options.wholeText = false;
    const QString text = FindDialog->searchText();
    if (!Editor->SearchText(text, options))
        MessageBox::information(this,
                                QStringLiteral("Suchwort '") + text + QStringLiteral("' nicht gefunden"));
}

void TMainApp::ErsetzenClick()
{
    if (Editor->TextSize() == 0)
        return;
    const int result = ReplacelDialog->exec();
    if (result != QDialog::Accepted && result != ReplaceDialog::ReplaceAllResult)
        return;
    // A read-only program is never changed: rather than report a word that is there as not
    // found, offer to release it for editing as the edit button does.
    if (Editor->ReadOnly()) {
        if (MessageBox::question(
                this, QStringLiteral("Das Programm ist schreibgeschützt. Zum Bearbeiten freigeben?")) !=
            QMessageBox::Yes)
            return;
        sbEditClick();
        if (Editor->ReadOnly())
            return;
    }
    SearchOptions options = ReplacelDialog->options();
    options.replaceAll = result == ReplaceDialog::ReplaceAllResult;
    const QString search = ReplacelDialog->searchText();
    const ReplaceRunResult run = RunReplace(*Editor, search, ReplacelDialog->replacement(), options, [this] {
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
    mEditorRootClick();
}

void TMainApp::mEditorRootClick()
{
    SucheWeiter->setEnabled(Editor->TextSize() > 0 && !FindDialog->searchText().isEmpty());
}

void TMainApp::sbPrintClick()
{
    if (!Editor->IsOpen())
        return;
    PrinterTextDevice printer;
    const PrintResult result = PrintProgramFile(Editor->FileName(), printer);
    if (result.kind == PrintResult::InputOutputError)
        MessageBox::error(this, QStringLiteral("Drucker-Fehler"));
    else if (result.kind == PrintResult::OtherError)
        ShowApplicationError(result.message);
}
