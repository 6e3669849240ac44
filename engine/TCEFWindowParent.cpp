/*
 * Holds one child widget and keeps it stretched over its whole area, both when the child is set
 * and on each resize.
 */
#include "engine/TCEFWindowParent.h"

#include <QKeyEvent>

TCEFWindowParent::TCEFWindowParent(QWidget *parent) : QWidget(parent)
{
    // The browser paints the whole area; nothing of the host shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCEFWindowParent::UpdateSize()
{
    if (m_hosted)
        m_hosted->setGeometry(rect());
}

void TCEFWindowParent::setHostedWindow(QWidget *window)
{
    m_hosted = window;
    if (window) {
        window->setParent(this);
        UpdateSize();
        window->show();
    }
}

void TCEFWindowParent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateSize();
}

void TCEFWindowParent::keyPressEvent(QKeyEvent *event)
{
    // An accepted key event stops here; an ignored one would travel on to the parent widget.
    event->accept();
}

void TCEFWindowParent::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
