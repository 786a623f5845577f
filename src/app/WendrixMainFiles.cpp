// Program files in the editor, the editor's view options and the clipboard commands. The
// commands themselves live in ProgramFiles; the handlers here hand them the window's state.

#include "app/WendrixMain.h"

#include "editing/ProgramFiles.h"
#include "editing/TextFileEditor.h"
#include "selection/Explorer.h"
#include "selection/SimpleBrowser.h"

#include <QAction>
#include <QLineEdit>

void TMainApp::CreateProgramFiles()
{
    ProgramFiles::Window window;
    window.dialogParent = this;
    window.setFilePanel = [this](const QString &text) { SetStatusPanel(2, text); };
    window.setSendImage = [this](int image) { SetSendGlyph(image); };
    Files = new ProgramFiles(Profile, *Editor, *edName, *edFilter, window, this);
    Files->chooseSimple = [this](const QString &folder, const QString &name, const QString &ext) {
        return ChooseProgramFile(this, folder, name, ext);
    };
    Files->chooseExplorer = [this](const QString &explorerFileName) {
        dlgExplorer->ExplorerFolder = ExplorerFolder;
        return dlgExplorer->Choose(explorerFileName);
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

void TMainApp::smBackupClick()
{
    Editor->setMakeBackup(smBackup->isChecked());
}

void TMainApp::mBrowserClick()
{
    UseSimpleBrowser = mBrowser->isChecked();
}

void TMainApp::ApplyEditorOptions()
{
    Editor->setShowRules(smLinien->isChecked());
    Editor->setShowLineNumbers(smZeilennummer->isChecked());
    Editor->setMakeBackup(smBackup->isChecked());
}
