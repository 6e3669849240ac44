#include "ui/main/MessagesBeforePaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

TMessagesBeforePaint::TMessagesBeforePaint(QWidget *window, const QList<int> &types)
    : QObject(window), m_window(window), m_types(types)
{
    // The native window comes and goes with the widget's; the widget says when.
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
}

bool TMessagesBeforePaint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WinIdChange) {
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
    } else if (event->type() == QEvent::Expose && watched == m_window->windowHandle()) {
        for (int type : std::as_const(m_types))
            QCoreApplication::sendPostedEvents(m_window, type);
    }
    return QObject::eventFilter(watched, event);
}
