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
        // A watched widget's own Enter only: one that comes up from a field inside it (the
        // editor of a file name in a list) belongs to that field.
        const bool own = m_watched->isWindow() || m_watched->hasFocus();
        if (enter && plain && own && m_confirm && m_confirm->isEnabled() && m_confirm->isVisible()) {
            m_confirm->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
