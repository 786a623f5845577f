#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Enter confirms a dialog whose confirming button is a tool button, which QDialog does not
// press on Enter the way it presses a default push button. Watching the dialog, only an
// Enter that no field of it has used arrives, so a multi-line field keeps its line breaks.
// Watching one widget (a file list), Enter there presses the button before the widget sees
// it. Esc cancels every QDialog already.
class EnterKeyConfirms : public QObject
{
    Q_OBJECT
public:
    // Lives as long as `watched`; clicks `confirm` when it is enabled.
    EnterKeyConfirms(QWidget *watched, QAbstractButton *confirm);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_watched;
    QPointer<QAbstractButton> m_confirm;
};
