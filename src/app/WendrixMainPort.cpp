// Serial port set-up and supervision of the main window.

#include "app/WendrixMain.h"

void TMainApp::ApplyPortSettings() {}

void TMainApp::ClosePort() {}

// Every second while on: opens the port as soon as it can be opened, then stops.
void TMainApp::PortCheckerTimer() {}
