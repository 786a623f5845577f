// Machine switch and definition, and the settings dialogs of the main window.

#include "app/WendrixMain.h"

void TMainApp::cbMaschineChange() {}

void TMainApp::smNewMaschineClick() {}

// "Entfernen" is disabled: no machine is ever removed.
void TMainApp::Entfernen1Click() {}

void TMainApp::ProtocollClick() {}

void TMainApp::smProgrammClick() {}
