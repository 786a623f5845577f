#pragma once

#include <QString>

class QWidget;

// The simple browser: the standard open dialog "NC-Program wählen" (Qt's own dialog in its
// detail view), starting in `startFolder` with `fileName` filled in; a name typed without
// extension gets `defaultExt`. Only an existing file can be chosen. Returns its full path,
// or an empty text when the user cancelled.
QString chooseProgramFile(QWidget *parent, const QString &startFolder, const QString &fileName,
                          const QString &defaultExt);
