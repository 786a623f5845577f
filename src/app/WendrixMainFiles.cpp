// Program files in the editor, the editor's view options and the clipboard commands.

#include "app/WendrixMain.h"

void TMainApp::ButtonOffnenClick() {}

void TMainApp::sbEditClick() {}

void TMainApp::sbSaveClick() {}

void TMainApp::sbSichernClick() {}

void TMainApp::smErstellenClick() {}

void TMainApp::mDelFileClick() {}

void TMainApp::edNameChange() {}

void TMainApp::edFilterChange() {}

void TMainApp::mToClipportClick() {}

void TMainApp::smPasteClick() {}

void TMainApp::smLinienClick() {}

void TMainApp::smZeilennummerClick() {}

void TMainApp::smBackupClick() {}

void TMainApp::mBrowserClick()
{
    UseSimpleBrowser = mBrowser->isChecked();
}

void TMainApp::ApplyEditorOptions() {}
