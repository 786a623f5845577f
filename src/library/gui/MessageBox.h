#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

// The program's standard message boxes (caption "Wendrix"). Tests answer them without a
// user: setNextAnswer() makes the next box return that button at once, without showing it
// (called several times, it answers that many boxes in turn), and lastText() tells what the
// last box would have said.
namespace MessageBox {

QMessageBox::StandardButton question(QWidget *parent, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                            QMessageBox::No);
void information(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text);

// Routes the application's standard error report (showApplicationError) to error boxes.
void installApplicationErrorHandler(QWidget *parent);

// Test hooks.
void setNextAnswer(QMessageBox::StandardButton answer);
void setAutoAnswer(std::optional<QMessageBox::StandardButton> answer); // every box, until reset
QString lastText();
int shownCount();

} // namespace MessageBox
