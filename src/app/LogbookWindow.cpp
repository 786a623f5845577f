/*
 * Shows one logbook file in a non-modal window through a LogbookFollower. The follower's textReset
 * replaces the whole view and textAppended adds text at its end. showLogbook sets the title and
 * the path label and starts following, and hiding the window stops the follower; this class calls
 * follow only from showLogbook. A find row searches the view forward and wraps round to the start,
 * reporting when the text is not found.
 */
#include "app/LogbookWindow.h"

#include "library/LogbookFollower.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

LogbookWindow::LogbookWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogbookWindow"));
    setWindowTitle(QStringLiteral("Logbuch"));
    setModal(false);
    resize(720, 480);

    // As a child, the follower is deleted with the window.
    m_follower = new LogbookFollower(this);
    connect(m_follower, &LogbookFollower::textReset, this, &LogbookWindow::resetText);
    connect(m_follower, &LogbookFollower::textAppended, this, &LogbookWindow::appendText);

    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName(QStringLiteral("pathLabel"));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("logbookView"));
    m_view->setReadOnly(true);
    // No wrapping and a fixed font keep the columns of the entries lined up.
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setPlaceholderText(QStringLiteral("Das Logbuch ist noch leer."));
    m_view->setToolTip(QStringLiteral("Die Einträge des Logbuchs; neue Zeilen erscheinen von selbst"));

    auto *findLabel = new QLabel(QStringLiteral("&Suchen:"), this);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setToolTip(QStringLiteral("Text im Logbuch suchen (Strg+F); Eingabetaste sucht weiter"));
    m_findEdit->setClearButtonEnabled(true);
    // The buddy lets the "&Suchen" mnemonic put the focus in the find field.
    findLabel->setBuddy(m_findEdit);
    auto *findButton = new QPushButton(QStringLiteral("&Weiter suchen"), this);
    findButton->setObjectName(QStringLiteral("findButton"));
    // Without auto-default, Enter in the find field reaches only returnPressed and does not press
    // this button or the close button.
    findButton->setAutoDefault(false);
    findButton->setToolTip(QStringLiteral("Die nächste Stelle mit dem Suchtext zeigen"));
    m_findResult = new QLabel(this);
    m_findResult->setObjectName(QStringLiteral("findResult"));
    auto *closeButton = new QPushButton(QStringLiteral("S&chließen"), this);
    closeButton->setAutoDefault(false);
    closeButton->setToolTip(QStringLiteral("Das Logbuch schließen (Esc)"));

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(m_findEdit, 1);
    findRow->addWidget(findButton);
    findRow->addWidget(m_findResult);
    findRow->addStretch();
    findRow->addWidget(closeButton);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_pathLabel);
    column->addWidget(m_view, 1);
    column->addLayout(findRow);

    // Added to the dialog itself, the Find shortcut works wherever the focus is in the window,
    // with no menu.
    auto *findAction = new QAction(this);
    findAction->setShortcut(QKeySequence::Find);
    addAction(findAction);
    connect(findAction, &QAction::triggered, this, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });
    connect(m_findEdit, &QLineEdit::returnPressed, this, &LogbookWindow::findNext);
    // Any edit of the search text removes an old "not found" message.
    connect(m_findEdit, &QLineEdit::textChanged, m_findResult, &QLabel::clear);
    connect(findButton, &QPushButton::clicked, this, &LogbookWindow::findNext);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void LogbookWindow::showLogbook(const QString &machine, const QString &path)
{
    setWindowTitle(QStringLiteral("Logbuch %1").arg(machine));
    m_pathLabel->setText(path);
    m_follower->follow(path);
}

QString LogbookWindow::text() const
{
    return m_view->toPlainText();
}

// The cursor is put at the end, so the first search after a reset finds nothing forward, wraps to
// the start and shows the first match.
void LogbookWindow::resetText(const QString &text)
{
    m_view->setPlainText(text);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    m_view->moveCursor(QTextCursor::End);
}

void LogbookWindow::appendText(const QString &text)
{
    // Keep following the end unless the user has scrolled up to read.
    QScrollBar *bar = m_view->verticalScrollBar();
    // Within two pixels of the bottom still counts as at the end.
    const bool atEnd = bar->value() >= bar->maximum() - 2;
    // A separate cursor appends without moving the user's cursor or selection, so the next search
    // continues from where it was.
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void LogbookWindow::findNext()
{
    const QString wanted = m_findEdit->text();
    if (wanted.isEmpty())
        return;
    // find searches forward from the current cursor and selects the match, so each call goes on
    // after the last match.
    if (!m_view->find(wanted)) {
        QTextCursor start(m_view->document()); // wrap round to the start
        m_view->setTextCursor(start);
        if (!m_view->find(wanted)) {
            m_findResult->setText(QStringLiteral("„%1“ nicht gefunden").arg(wanted));
            return;
        }
    }
    m_findResult->clear();
}

void LogbookWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Scrolling after the base class has shown the window puts the view at its end.
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void LogbookWindow::hideEvent(QHideEvent *event)
{
    m_follower->stop(); // nothing to follow while nobody looks
    QDialog::hideEvent(event);
}
