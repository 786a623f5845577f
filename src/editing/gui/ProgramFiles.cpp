#include "editing/gui/ProgramFiles.h"

#include "editing/ProgramFile.h"
#include "editing/gui/TextFileEditor.h"
#include "library/ApplicationError.h"
#include "library/SystemErrorText.h"
#include "library/TextHelpers.h"
#include "library/gui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// The save dialog of "Speichern": Qt's own dialog in its detail view, in German, starting in
// the machine's source folder; a file chosen that exists is replaced only after Qt's question.
QString ChooseSaveFile(QWidget *parent, const QString &startFolder, const QString &fileName,
                       const QString &defaultExt)
{
    QFileDialog dialog(parent, QStringLiteral("Speichern unter"), startFolder);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    // The labels last: the accept mode sets its own.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Speichern"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    dialog.setNameFilters({QStringLiteral("NC-Programm (*.nc *.cnc)"), QStringLiteral("Belibig (*)")});
    dialog.selectNameFilter(dialog.nameFilters().front());
    dialog.setDefaultSuffix(defaultExt);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

// Whether two spellings name the same file: the store command must never delete the file it
// has just written because its name was spelled differently ("a//b.nc", "./b.nc", a link).
bool SameFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

} // namespace

ProgramFiles::ProgramFiles(std::function<QString()> sourceFolder, TextFileEditor &editor, QLineEdit &name,
                           QLineEdit &filter, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_sourceFolder(std::move(sourceFolder)), m_editor(editor), m_nameEdit(name),
      m_extensionEdit(filter), m_dialogParent(dialogParent)
{
    chooseSaveFile = [this](const QString &startFolder, const QString &fileName, const QString &defaultExt) {
        return ChooseSaveFile(m_dialogParent, startFolder, fileName, defaultExt);
    };
    connect(&m_watch, &ProgramFileWatch::changedOnDisk, this, &ProgramFiles::onChangedOnDisk);
}

namespace {
// The program is stored under its new name, but its old file is still there.
const QString MovedAwayNotRemoved =
    QStringLiteral("Das Programm ist unter dem neuen Namen gespeichert; die alte Datei %1 konnte nicht "
                   "gelöscht werden: %2");
} // namespace

bool ProgramFiles::removeFile(const QString &path, const QString &failureText)
{
    QFile file(path);
    if (file.remove() || !file.exists())
        return true;
    MessageBox::error(m_dialogParent,
                      failureText.arg(QDir::toNativeSeparators(path), germanSystemText(file.errorString())));
    return false;
}

void ProgramFiles::onNameEdited()
{
    NamedFile = buildFilePath(m_sourceFolder(), m_nameEdit.text(), m_extensionEdit.text());
}

void ProgramFiles::onExtensionEdited()
{
    onNameEdited();
}

bool ProgramFiles::openProgram(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (!m_editor.loadFile(path)) {
        // The editor has reported why. Nothing may keep pointing at the file shown before:
        // a later save would write the empty editor over it.
        showClosed();
        return false;
    }
    CurrentFile = path;
    m_watch.watch(path);
    m_editor.setIsOpen(true);
    m_editor.setReadOnly(true);
    m_editor.setColor(EditorColors::BtnFace);
    m_editor.setFocus();
    emit programShown(m_editor.fileName());
    return true;
}

void ProgramFiles::showClosed()
{
    m_watch.stop();
    m_editor.setIsOpen(false);
    m_editor.setColor(EditorColors::BtnFace);
    CurrentFile.clear();
    emit programShown(QString());
}

void ProgramFiles::closeProgram()
{
    m_editor.setIsOpen(false);
    m_editor.setColor(EditorColors::BtnFace);
    m_nameEdit.setText(QString());
    showClosed();
}

QString ProgramFiles::programName() const
{
    return QFileInfo(CurrentFile).fileName();
}

ProgramFiles::EditsOutcome ProgramFiles::askToSaveEdits()
{
    if (!m_editor.isOpen() || !m_editor.isModified())
        return EditsOutcome::Unmodified;
    const auto answer =
        MessageBox::question(m_dialogParent, QStringLiteral("Änderungen an %1 speichern?").arg(programName()),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Yes:
        return saveProgram(CurrentFile) ? EditsOutcome::Saved : EditsOutcome::Cancelled;
    case QMessageBox::No:
        return EditsOutcome::Dropped;
    default:
        return EditsOutcome::Cancelled;
    }
}

QString ProgramFiles::keepEditsAside(QString *error)
{
    if (!m_editor.isOpen() || !m_editor.isModified() || CurrentFile.isEmpty())
        return {};
    return writeEditsBeside(QStringLiteral("ungesichert"), error);
}

QString ProgramFiles::writeEditsBeside(const QString &mark, QString *error)
{
    const QFileInfo program(CurrentFile);
    const QString base = program.completeBaseName();
    const QString ext = program.suffix().isEmpty() ? QString() : QLatin1Char('.') + program.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString marked =
            n == 1 ? QStringLiteral(" (%1)").arg(mark) : QStringLiteral(" (%1 %2)").arg(mark).arg(n);
        const QString path = program.dir().filePath(base + marked + ext);
        if (QFileInfo::exists(path))
            continue;
        if (!ProgramFile::write(path, m_editor.document(), false, QString(), error))
            return {};
        return path;
    }
    if (error)
        *error = QStringLiteral("Kein freier Name für die Änderungen an %1").arg(program.fileName());
    return {};
}

VersionKeeping ProgramFiles::keepingFor(const QString &path, const QString &origin) const
{
    return versionKeeping ? versionKeeping(path, origin) : VersionKeeping();
}

bool ProgramFiles::saveProgram(const QString &path, const QString &origin)
{
    if (path.isEmpty() || !m_editor.isOpen())
        return true;
    const bool ownFile = !CurrentFile.isEmpty() && SameFile(path, CurrentFile);
    if (ownFile && QFileInfo::exists(path) && m_watch.changedOutside()) {
        // The version on disk is someone else's: the program's unchanged text would only put
        // an older version back, and edits replace it only when the user says so.
        if (!m_editor.isModified())
            return true;
        if (MessageBox::question(m_dialogParent,
                                 QStringLiteral("„%1“ wurde außerhalb geändert. Mit Ihren Änderungen "
                                                "überschreiben?")
                                     .arg(programName())) != QMessageBox::Yes)
            return false;
    }
    if (!m_editor.saveFile(path, keepingFor(path, origin)))
        return false;
    if (ownFile)
        m_watch.noteWritten();
    return true;
}

void ProgramFiles::saveInPlace()
{
    if (!m_editor.isOpen() || CurrentFile.isEmpty())
        return;
    if (saveProgram(CurrentFile))
        emit message(QStringLiteral("%1 gespeichert").arg(programName()));
}

void ProgramFiles::onChangedOnDisk()
{
    if (!m_editor.isOpen() || CurrentFile.isEmpty() || m_askingAboutChange)
        return;
    m_askingAboutChange = true;
    const QString question = QStringLiteral("„%1“ wurde außerhalb geändert. Neu laden?").arg(programName());
    if (!QFileInfo::exists(CurrentFile)) {
        // Nothing to load: the text stays, and storing it writes the file anew.
        emit message(QStringLiteral("„%1“ wurde außerhalb gelöscht").arg(programName()));
    } else if (!m_editor.isModified()) {
        if (MessageBox::question(m_dialogParent, question) == QMessageBox::Yes)
            reloadProgram();
    } else {
        const auto answer = MessageBox::question(
            m_dialogParent,
            question +
                QStringLiteral("\n\nJa: neu laden, Ihre Änderungen gehen verloren.\n"
                               "Speichern: Ihre Änderungen unter neuem Namen behalten, dann neu laden.\n"
                               "Nein: weiter bearbeiten; die Datei bleibt, wie sie ist."),
            QMessageBox::Yes | QMessageBox::Save | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            reloadProgram();
        } else if (answer == QMessageBox::Save) {
            QString error;
            const QString kept = writeEditsBeside(QStringLiteral("geändert"), &error);
            if (kept.isEmpty()) {
                MessageBox::error(m_dialogParent, error);
            } else {
                reloadProgram();
                emit message(QStringLiteral("Änderungen gespeichert als %1").arg(QFileInfo(kept).fileName()));
            }
        }
    }
    m_askingAboutChange = false;
}

void ProgramFiles::reloadProgram()
{
    const bool editable = !m_editor.isReadOnly();
    if (!openProgram(CurrentFile))
        return;
    if (editable)
        toggleEditing();
}

void ProgramFiles::openNamedProgram()
{
    const QString typed = m_nameEdit.text();
    const QString name = fileNameWithoutExt(typed);
    QString ext = extensionWithoutDot(typed);
    if (ext.isEmpty())
        ext = m_extensionEdit.text();
    const bool pattern = name.contains(QLatin1Char('*'));
    const QString direct = buildFilePath(m_sourceFolder(), name, ext);
    if (!pattern && QFileInfo(direct).isFile()) {
        if (askToSaveEdits() != EditsOutcome::Cancelled)
            openProgram(direct);
        return;
    }

    QString chosen;
    if (UseSimpleBrowser || !chooseExplorer) {
        if (chooseSimple)
            chosen = chooseSimple(m_sourceFolder(), typed, m_extensionEdit.text());
    } else {
        ExplorerFileName = pattern ? buildFilePath(m_sourceFolder(), QStringLiteral("*"), ext) : direct;
        chosen = chooseExplorer(ExplorerFileName);
        if (!chosen.isEmpty())
            ExplorerFileName = chosen;
    }
    // Asked only now, so that a cancelled choice asks nothing.
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile() || askToSaveEdits() == EditsOutcome::Cancelled)
        return;
    m_nameEdit.setText(fileNameWithoutExt(chosen));
    m_extensionEdit.setText(extensionWithoutDot(chosen));
    openProgram(chosen);
}

void ProgramFiles::saveAs()
{
    if (!m_editor.isOpen() || !chooseSaveFile)
        return;
    const QString chosen = chooseSaveFile(m_sourceFolder(), m_nameEdit.text(), m_extensionEdit.text());
    if (chosen.isEmpty())
        return;
    if (saveProgram(chosen))
        closeProgram();
}

void ProgramFiles::storeInSourceFolder()
{
    if (m_editor.isOpen() && m_nameEdit.text().trimmed().isEmpty()) {
        // The name fields would give a hidden file ".nc" in the source folder.
        MessageBox::error(m_dialogParent,
                          QStringLiteral("Das Programm hat keinen Namen. Bitte einen Namen eingeben."));
        return;
    }
    // A file someone else changed since the program read it is not the program's: it is
    // neither moved nor deleted, and replaced only when the user says so.
    const bool ownVersion = !m_watch.changedOutside();
    if (m_editor.isOpen()) {
        if (SameFile(NamedFile, CurrentFile)) {
            if (!saveProgram(CurrentFile))
                return; // reported or refused; the program stays in the editor
        } else if (!ownVersion) {
            if (QFileInfo::exists(NamedFile) &&
                MessageBox::question(m_dialogParent, QStringLiteral("Vorhandene Datei überschreiben?")) !=
                    QMessageBox::Yes)
                return;
            if (!m_editor.saveFile(NamedFile, keepingFor(NamedFile)))
                return;
        } else if (QFile::rename(CurrentFile, NamedFile)) {
            // The stored text moves under the new name; changes made in the editor since it
            // was opened go with it instead of being dropped.
            if (m_editor.document().isModified() && !m_editor.saveFile(NamedFile, keepingFor(NamedFile)))
                return;
        } else if (!QFileInfo::exists(NamedFile)) {
            // Not renamed, though nothing is in the way (the folder is gone, say): the text is
            // written under the new name, and when that fails too it stays in the editor.
            if (!m_editor.saveFile(NamedFile, keepingFor(NamedFile)))
                return;
            removeFile(CurrentFile, MovedAwayNotRemoved);
        } else if (MessageBox::question(m_dialogParent, QStringLiteral("Vorhandene Datei überschreiben?")) ==
                   QMessageBox::Yes) {
            if (!m_editor.saveFile(NamedFile, keepingFor(NamedFile)))
                return;
            removeFile(CurrentFile, MovedAwayNotRemoved);
        } else {
            return; // not stored: the program and its edits stay in the editor
        }
    }
    closeProgram();
}

void ProgramFiles::toggleEditing()
{
    if (!m_editor.isOpen())
        return;
    const bool editable = m_editor.isReadOnly();
    m_editor.setReadOnly(!editable);
    m_editor.setColor(editable ? EditorColors::InfoBk : EditorColors::BtnFace);
}

void ProgramFiles::createFromTemplate()
{
    // Edits are saved or dropped as the user answers; an unmodified program is written back
    // as before.
    const EditsOutcome edits = askToSaveEdits();
    if (edits == EditsOutcome::Cancelled)
        return;
    if (edits == EditsOutcome::Unmodified && !m_nameEdit.text().isEmpty() && !saveProgram(CurrentFile))
        return;
    const QString name = fileTimeStamp();
    const QString path = buildFilePath(m_sourceFolder(), name, m_extensionEdit.text());
    QString error;
    if (!ProgramFile::write(path, ProgramFile::newProgramTemplate(), &error, keepingFor(path))) {
        // Nothing was created: the name field and the current file stay as they were.
        showApplicationError(error);
        return;
    }
    m_nameEdit.setText(name);
    CurrentFile = path;
    openProgram(CurrentFile);
}

void ProgramFiles::deleteProgram()
{
    if (m_nameEdit.text().isEmpty() || askToSaveEdits() == EditsOutcome::Cancelled)
        return;
    if (MessageBox::question(m_dialogParent, QStringLiteral("Vorhandene Datei löschen?")) != QMessageBox::Yes)
        return;
    // A file that stays is no deleted program: the editor keeps showing it.
    if (!CurrentFile.isEmpty() &&
        !removeFile(CurrentFile, QStringLiteral("Die Datei %1 konnte nicht gelöscht werden: %2")))
        return;
    closeProgram();
}
