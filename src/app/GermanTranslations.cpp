#include "app/GermanTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installGermanTranslations(QCoreApplication &app)
{
    // The program speaks German whatever the desktop's language is: its own texts are German,
    // so Qt's must be too.
    // Qt's own folder first; then the copies installed with the program, for a Qt that came
    // without its translations.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              programFolder + QStringLiteral("/../share/wendrix/translations"),
                              programFolder + QStringLiteral("/translations")};
    bool base = false;
    for (const char *catalogue : {"qtbase_de", "qtserialport_de"}) {
        auto *translator = new QTranslator(&app);
        bool loaded = false;
        for (const QString &folder : folders)
            if ((loaded = translator->load(QLatin1String(catalogue), folder)))
                break;
        if (loaded && app.installTranslator(translator)) {
            base = base || QLatin1String(catalogue) == QLatin1String("qtbase_de");
        } else {
            delete translator;
        }
    }
    return base;
}
