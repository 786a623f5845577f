#include "app/WendrixMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendrix"));
    TMainApp mainWindow;
    mainWindow.show();
    return app.exec();
}
