#pragma once

#include <QDialog>

class LogbookFollower;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Logbuch anzeigen": the current machine's logbook, read-only, scrolled to its end and
// following the lines appended while it is open. Ctrl+F goes to the find field; Enter there
// finds the next place (from the end back to the start again), Esc closes the window.
class LogbookWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LogbookWindow(QWidget *parent = nullptr);

    // Shows the logbook `path` of machine `machine` and follows it from now on.
    void showLogbook(const QString &machine, const QString &path);

    QString text() const;
    LogbookFollower *follower() const { return m_follower; }

public slots:
    void findNext();

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void resetText(const QString &text);
    void appendText(const QString &text);

    LogbookFollower *m_follower = nullptr;
    QPlainTextEdit *m_view = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_findResult = nullptr;
    QLabel *m_pathLabel = nullptr;
};
