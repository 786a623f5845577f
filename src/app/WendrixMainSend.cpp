// Sending of the main window: the send command, the start countdown, the stop button.

#include "app/WendrixMain.h"

void TMainApp::sbSendFileClick() {}

void TMainApp::smSendenClick() {}

void TMainApp::sbStopClick() {}

// Every second while the start countdown runs.
void TMainApp::TimerTimer() {}

void TMainApp::StopTransmissionAtClose() {}
