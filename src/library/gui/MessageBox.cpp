/*
 * Shows the program's message boxes through one function that first offers each box to test hooks.
 * Queued answers are used one per box before the automatic answer, and only when neither is set
 * does a real modal box appear. Every call records its text and raises the count, answered or
 * shown.
 */
#include "library/gui/MessageBox.h"

#include "library/ApplicationError.h"

#include <QPointer>

#include <deque>

namespace MessageBox {
namespace {

// Queued answers come before g_autoAnswer, which applies only once the queue is empty.
std::deque<QMessageBox::StandardButton> g_nextAnswers;
std::optional<QMessageBox::StandardButton> g_autoAnswer;
QString g_lastText;
int g_shown = 0;

QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons)
{
    // Recorded before any hook answers, so tests see the text of boxes that were never shown.
    g_lastText = text;
    ++g_shown;
    if (!g_nextAnswers.empty()) {
        const auto answer = g_nextAnswers.front();
        g_nextAnswers.pop_front();
        return answer;
    }
    if (g_autoAnswer)
        return *g_autoAnswer;
    QMessageBox box(icon, QStringLiteral("Wendrix"), text, buttons, parent);
    // exec() returns the pressed standard button's value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QMessageBox::StandardButton question(QWidget *parent, const QString &text,
                                     QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Question, text, buttons);
}

void information(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void error(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void installApplicationErrorHandler(QWidget *parent)
{
    // The handler may outlive the widget; the QPointer then yields null and the box is shown
    // without a parent.
    QPointer<QWidget> owner(parent);
    setApplicationErrorHandler([owner](const QString &message) { error(owner.data(), message); });
}

void setNextAnswer(QMessageBox::StandardButton answer)
{
    g_nextAnswers.push_back(answer);
}
void setAutoAnswer(std::optional<QMessageBox::StandardButton> answer)
{
    g_autoAnswer = answer;
}
QString lastText()
{
    return g_lastText;
}
int shownCount()
{
    return g_shown;
}

} // namespace MessageBox
