#include "app/WendrixMain.h"

TMainApp::TMainApp(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Wendrix"));
    resize(748, 553);
}
