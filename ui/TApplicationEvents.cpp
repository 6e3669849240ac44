#include "ui/TApplicationEvents.h"

#include <QCoreApplication>
#include <QWidget>

TApplicationEvents::TApplicationEvents(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the window first, then the focused control: only the control's delivery counts.
    if (!m_onMessage || !watched->isWidgetType())
        return false;
    TNativeKeyMessage message;
    if (!TNativeKeyMessage::fromEvent(event, message))
        return false;
    bool handled = false;
    m_onMessage(static_cast<QWidget *>(watched), message, handled);
    return handled;
}
