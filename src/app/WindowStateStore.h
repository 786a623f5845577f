#pragma once

class QWidget;

// The main window's state store under "SOFTWARE/Wendrix/Main" of the user's settings:
// section "Windows" keeps the window's state (normal, minimised, maximised) and its normal
// position and size; section "Options" keeps the seven stored properties
// "smLinien.Checked", "smZeilennummer.Checked", "smBackup.Checked", "cbMaschine.Text",
// "mBrowser.Checked", "smSyntax.Checked" and "Werkzeugweg.Checked" of the window's children
// of those object names.
//
// Restoring sets the properties directly; no user handler runs (setting the machine list's
// text does not switch the machine). Where nothing is stored the window keeps what it has;
// a stored value of the wrong kind is ignored.
namespace MainStore {

void restoreState(QWidget &window);
void storeState(const QWidget &window);
void restoreOptions(QWidget &window);
void storeOptions(const QWidget &window);

} // namespace MainStore
