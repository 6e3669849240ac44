#include "ui/TKeyHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TKeyHook::TKeyHook(QWidget *scope, int key, std::function<bool()> handler)
    : QObject(scope), m_scope(scope), m_key(key), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool TKeyHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_scope || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != m_key || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return false;
    if (static_cast<QWidget *>(watched)->window() != m_scope->window())
        return false;
    return m_handler();
}
