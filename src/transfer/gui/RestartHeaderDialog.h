#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
struct ProgramRestart;

// "Senden ab Satz": shows the restart line and the header gathered for it, which the
// operator may change before it is sent; "Senden" accepts, "Abbrechen" sends nothing.
class RestartHeaderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RestartHeaderDialog(const ProgramRestart &restart, QWidget *parent = nullptr);

    // The header as the operator left it: one block a line, trimmed, empty lines left out.
    QStringList headerLines() const;

private:
    QPlainTextEdit *m_headerEdit = nullptr;
};
