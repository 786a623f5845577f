// Renumbering, find and replace, and printing of the main window.

#include "app/WendrixMain.h"

void TMainApp::smSortierenClick() {}

void TMainApp::SuchenClick() {}

void TMainApp::SucheWeiterClick() {}

void TMainApp::ErsetzenClick() {}

void TMainApp::mEditorRootClick() {}

void TMainApp::sbPrintClick() {}
