#pragma once

#include <QIcon>

// Pictures of the tool bar buttons that the desktop's icon theme may lack, drawn here so that
// each button shows what it does on any system: the edit button a pencil on a page, the
// print button a printer, the toolpath button a path. The theme's own icon is taken when it has one.
QIcon editButtonIcon();
QIcon printButtonIcon();
// The toolpath button: a path of feed moves and a dashed rapid over a part.
QIcon toolpathButtonIcon();
