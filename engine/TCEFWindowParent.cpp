#include "engine/TCEFWindowParent.h"

#include <QOpenGLWidget>

TCEFWindowParent::TCEFWindowParent(QWidget *parent) : QWidget(parent)
{
    // The browser paints the whole area; nothing of the host shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The engine's views are composited with OpenGL, and Qt gives a window that holds one an
    // OpenGL surface: a window created without it is destroyed and created anew when the view
    // arrives (unmapped and mapped again when that is after its first show). A hidden OpenGL
    // widget, which never makes a context while hidden, gives the window the surface from the start.
    (new QOpenGLWidget(this))->hide();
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
