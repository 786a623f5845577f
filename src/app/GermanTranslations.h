#pragma once

class QCoreApplication;

// Loads Qt's own German texts (standard buttons, file dialogs, input boxes, key names such as
// "Strg+C", the serial port's system texts) into the application. Returns false when Qt's
// German translation file is not installed; the program then runs with Qt's English texts.
bool installGermanTranslations(QCoreApplication &app);
