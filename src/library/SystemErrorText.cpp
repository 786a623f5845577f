/*
 * Replaces an English system failure text with a German cause by looking it up in a fixed table of
 * known phrases, returning unmatched text unchanged.
 */
#include "library/SystemErrorText.h"

#include <array>
#include <utility>

QString germanSystemText(const QString &systemText)
{
    static const std::array<std::pair<const char *, const char *>, 7> Causes = {{
        {"No space left on device", "kein Platz mehr auf dem Datenträger"},
        {"Disk quota exceeded", "Speicherkontingent des Benutzers erschöpft"},
        {"Permission denied", "keine Berechtigung"},
        {"Operation not permitted", "nicht erlaubt"},
        {"Read-only file system", "Datenträger schreibgeschützt"},
        {"No such file or directory", "Datei oder Ordner nicht vorhanden"},
        {"Is a directory", "ist ein Ordner"},
    }};
    // The first table entry found anywhere in the text wins, ignoring case, so "open: Permission
    // denied" becomes just "keine Berechtigung" and the surrounding words are dropped.
    for (const auto &[english, german] : Causes)
        if (systemText.contains(QLatin1String(english), Qt::CaseInsensitive))
            return QString::fromUtf8(german);
    return systemText;
}
