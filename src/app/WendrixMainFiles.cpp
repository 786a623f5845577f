// Program files in the editor, the editor's view options and the clipboard commands. The
// commands themselves live in ProgramFiles; the handlers here hand them the window's state.

#include "app/WendrixMain.h"

#include "editing/gui/ProgramFiles.h"
#include "editing/gui/TextFileEditor.h"
#include "selection/gui/ProgramFileChooser.h"
#include "selection/gui/SimpleBrowser.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

// Hands ProgramFiles the window's status panel, send glyph and dialog parent through a Window of
// callbacks. It dereferences Editor, edName and edFilter, so BuildLayout has to run first.
// dlgExplorer and ExplorerFolder are read only when a chooser is called, not here.
void TMainApp::CreateProgramFiles()
{
    ProgramFiles::Window window;
    window.dialogParent = this;
    window.setFilePanel = [this](const QString &text) {
        SetStatusPanel(2, text);
        showModifiedMarks(); // another program, or none
    };
    window.setSendImage = [this](int image) { SetSendGlyph(image); };
    // Files keeps the editor and both line edits passed by reference, so these widgets have to
    // outlive it.
    Files = new ProgramFiles(Profile, *Editor, *edName, *edFilter, window, this);

    // Unsaved edits show as "*" before the name, in the name field and in the window title.
    edNameModified = new QLabel(QStringLiteral("*"), edName);
    // The mark is a child of edName, so it moves with the field; adjustSize fixes its width to the
    // "*" glyph, which placeModifiedMark subtracts.
    edNameModified->setObjectName(QStringLiteral("edNameModified"));
    edNameModified->setFont(edName->font());
    // Clicks on the mark fall through to the line edit underneath.
    edNameModified->setAttribute(Qt::WA_TransparentForMouseEvents);
    edNameModified->adjustSize();
    edNameModified->hide();
    // The filter lets eventFilter see edName's resize events, and a resize shifts the name's left
    // edge.
    edName->installEventFilter(this);
    connect(Editor, &TextFileEditor::modificationChanged, this, &TMainApp::showModifiedMarks);
    // The simple chooser and the explorer chooser are both installed; ButtonOffnenClick passes
    // UseSimpleBrowser on to Files just before opening.
    Files->chooseSimple = [this](const QString &folder, const QString &name, const QString &ext) {
        return ChooseProgramFile(this, folder, name, ext);
    };
    Files->chooseExplorer = [this](const QString &explorerFileName) {
        dlgExplorer->setStartFolder(ExplorerFolder);
        return dlgExplorer->choose(explorerFileName);
    };
}

QString TMainApp::CurrentFile() const
{
    return Files->CurrentFile;
}

bool TMainApp::OpenProgram(const QString &path)
{
    return Files->OpenProgram(path);
}

void TMainApp::CloseProgram()
{
    Files->CloseProgram();
}

bool TMainApp::SaveFile(const QString &path)
{
    return Editor->SaveFile(path);
}

void TMainApp::ButtonOffnenClick()
{
    // mBrowserClick only sets this window's flag, so the flag is copied into Files here, at the
    // moment it is needed.
    Files->UseSimpleBrowser = UseSimpleBrowser;
    Files->ButtonOffnenClick();
}

void TMainApp::sbEditClick()
{
    Files->sbEditClick();
}

void TMainApp::sbSaveClick()
{
    Files->sbSaveClick();
}

void TMainApp::sbSichernClick()
{
    Files->sbSichernClick();
}

void TMainApp::smErstellenClick()
{
    Files->smErstellenClick();
}

void TMainApp::mDelFileClick()
{
    Files->mDelFileClick();
}

void TMainApp::edNameChange()
{
    Files->edNameChange();
    // A new name changes the text width, so the mark moves with it.
    placeModifiedMark();
}

void TMainApp::showModifiedMarks()
{
    const bool modified = Editor->IsOpen() && Editor->isModified();
    const QString name = Files->ProgramName();
    // With no program the title is plain "Wendrix"; with name "P1" and unsaved edits it reads "*P1
    // - Wendrix".
    setWindowTitle(name.isEmpty()
                       ? QStringLiteral("Wendrix")
                       : (modified ? QStringLiteral("*") : QString()) + name + QStringLiteral(" - Wendrix"));
    edNameModified->setVisible(modified);
    placeModifiedMark();
}

// The mark stands just before the name, which the field shows at its right edge.
void TMainApp::placeModifiedMark()
{
    // The label is created in CreateProgramFiles; before that, or while it is hidden, there is
    // nothing to place.
    if (!edNameModified || edNameModified->isHidden())
        return;
    const int frame = edName->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edName);
    const int textRight = edName->width() - frame - edName->textMargins().right() - 2;
    const int textWidth = edName->fontMetrics().horizontalAdvance(edName->text());
    // Example: width 200, frame 2, right margin 0, text width 60, mark width 8 gives textRight 196
    // and x 196-60-8-1 = 127. std::max keeps the mark inside the frame when the name fills the
    // field.
    const int x = std::max(frame, textRight - textWidth - edNameModified->width() - 1);
    edNameModified->move(x, (edName->height() - edNameModified->height()) / 2);
}

bool TMainApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edName && event->type() == QEvent::Resize)
        placeModifiedMark();
    // The filter never consumes the event; edName still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

void TMainApp::edFilterChange()
{
    Files->edFilterChange();
}

void TMainApp::mToClipportClick()
{
    Editor->CopySelectionToClipboard();
}

void TMainApp::smPasteClick()
{
    Editor->PasteClipboard();
}

void TMainApp::smLinienClick()
{
    Editor->setShowRules(smLinien->isChecked());
}

void TMainApp::smZeilennummerClick()
{
    Editor->setShowLineNumbers(smZeilennummer->isChecked());
}

void TMainApp::smSyntaxClick()
{
    Editor->setHighlighting(smSyntax->isChecked());
}

void TMainApp::smBackupClick()
{
    Editor->setMakeBackup(smBackup->isChecked());
}

void TMainApp::mBrowserClick()
{
    // Only stored here; it takes effect at the next ButtonOffnenClick.
    UseSimpleBrowser = mBrowser->isChecked();
}

// Pushes all four checkbox states to the editor in one go, with the same calls as the four click
// handlers, so the editor matches the menu without any click.
void TMainApp::ApplyEditorOptions()
{
    Editor->setShowRules(smLinien->isChecked());
    Editor->setShowLineNumbers(smZeilennummer->isChecked());
    Editor->setHighlighting(smSyntax->isChecked());
    Editor->setMakeBackup(smBackup->isChecked());
}
