#pragma once

#include "editing/ProgramFileWatch.h"
#include "versions/ProgramVersions.h"

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;
class TextFileEditor;
struct MachineProfile;

// The program shown in the main window's editor and the file commands of the main window:
// open by name or by a chooser, save under a chosen name, store in the source folder (which
// renames when the name fields changed), switch editing, create from the template, delete.
// The main window owns one and routes its buttons, menu items and the name fields' changes
// (onNameEdited, onExtensionEdited, Enter in the name field) here.
class ProgramFiles : public QObject
{
    Q_OBJECT
public:
    // The choosers, replaceable (tests script them). Each returns the chosen file's path,
    // or an empty text when the user cancelled.
    std::function<QString(const QString &startFolder, const QString &fileName, const QString &defaultExt)>
        chooseSimple;                                                       // the simple browser
    std::function<QString(const QString &explorerFileName)> chooseExplorer; // the file selection window
    std::function<QString(const QString &startFolder, const QString &fileName, const QString &defaultExt)>
        chooseSaveFile; // "Speichern unter", starting in the source folder
    // Whether (and how long) the content a store replaces at `path` is kept as a version; by
    // default none is.
    std::function<VersionKeeping(const QString &path, const QString &origin)> versionKeeping;

    // What became of the edits of the program in the editor when a command was about to drop
    // them (see askToSaveEdits).
    enum class EditsOutcome {
        Unmodified, // nothing to lose: no program open, or its text is as stored
        Saved,      // "Ja": written to the program's file
        Dropped,    // "Nein": the command may drop them
        Cancelled   // "Abbrechen", or the save failed (reported): the command must not go on
    };

    // `sourceFolder` names the source folder of the machine shown at the time of asking;
    // questions and errors are asked and shown over `dialogParent`.
    ProgramFiles(std::function<QString()> sourceFolder, TextFileEditor &editor, QLineEdit &name,
                 QLineEdit &filter, QWidget *dialogParent, QObject *parent = nullptr);

    QString CurrentFile; // full path of the program in the editor; empty while none is shown
    QString NamedFile;   // SourcePath + name + extension of the two name fields
    bool UseSimpleBrowser = true;
    QString ExplorerFileName;

    // Shows the file read-only; a path with no file does nothing. A file the editor refuses
    // leaves no program shown and CurrentFile empty (the name fields keep their text).
    bool openProgram(const QString &path);
    // Empties the editor without saving and forgets CurrentFile and the name field.
    void closeProgram();
    // Before a command empties or replaces the editor's text: a modified program prompts
    // "Änderungen an <Name> speichern?" (Ja / Nein / Abbrechen). Ja writes the text to its
    // file; a write that fails has been reported and counts as Cancelled, so that the edits
    // stay in the editor.
    EditsOutcome askToSaveEdits();
    // For a close by the system (a signal, the end of the desktop session), when nobody may be
    // there to answer: the edits of a modified program are written beside its file as
    // "<name> (ungesichert)<ext>" (or the first free "(ungesichert 2)", ...), never over a
    // file, and the program's own file stays as stored. Returns the path written; empty when
    // there was nothing to keep or it could not be written (`error` says why).
    QString keepEditsAside(QString *error = nullptr);
    // Writes the editor's text to `path`, the one way the commands store it. The program's own
    // file is never replaced unasked when someone else changed it since the program read or
    // wrote it: with edits, "„<Name>“ wurde außerhalb geändert. Mit Ihren Änderungen
    // überschreiben?" decides (Nein writes nothing and returns false); without edits there is
    // nothing of the program's to write and the file stays as it is. A failure has been
    // reported when it returns false.
    bool saveProgram(const QString &path, const QString &origin = ProgramVersions::Saved);
    // Ctrl+S: the editor's text to the program's own file; the program stays open, under its
    // name, editable or not as it was.
    void saveInPlace();
    // Whether the program's file on disk is another version than the one in the editor.
    bool changedOutside() const { return m_watch.changedOutside(); }
    // The file name of the program shown ("P1.nc"); empty while none is shown.
    QString programName() const;

    void openNamedProgram();    // open the named program, or choose one
    void saveAs();              // save under a chosen name
    void storeInSourceFolder(); // store in the source folder under the name of the fields
    void toggleEditing();       // switch editing on or off
    void createFromTemplate();  // new program from the template
    void deleteProgram();       // delete the program file
    void onNameEdited();
    void onExtensionEdited();

signals:
    // The editor shows the program at `path` now; an empty path when it shows none.
    void programShown(const QString &path);
    // A note for the status bar.
    void message(const QString &text);

private:
    VersionKeeping keepingFor(const QString &path, const QString &origin = ProgramVersions::Saved) const;
    void showClosed();
    // The program's file was changed by someone else: "„<Name>“ wurde außerhalb geändert. Neu
    // laden?"; with edits pending the edits can be kept under a new name first.
    void onChangedOnDisk();
    void reloadProgram();
    // The edits written beside the program as "<name><mark><ext>" (or "<mark> 2", ...).
    QString writeEditsBeside(const QString &mark, QString *error);
    // The file a program was stored away from could not be removed, or the deleted one.
    bool removeFile(const QString &path, const QString &failureText);

    ProgramFileWatch m_watch;
    bool m_askingAboutChange = false;

    std::function<QString()> m_sourceFolder;
    TextFileEditor &m_editor;
    QLineEdit &m_nameEdit;
    QLineEdit &m_extensionEdit;
    QWidget *m_dialogParent = nullptr;
};
