#include "library/gui/EnterKeyConfirms.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

EnterKeyConfirms::EnterKeyConfirms(QWidget *watched, QAbstractButton *confirm)
    : QObject(watched), m_watched(watched), m_confirm(confirm)
{
    watched->installEventFilter(this);
}

bool EnterKeyConfirms::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && plain && m_confirm && m_confirm->isEnabled() && m_confirm->isVisible()) {
            m_confirm->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
