#include "engine/base/TBrowserHost.h"

#include <QKeyEvent>

TBrowserHost::TBrowserHost(QWidget *parent) : QWidget(parent)
{
    // The browser paints the whole area; nothing of the host shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBrowserHost::updateSize()
{
    if (m_hosted)
        m_hosted->setGeometry(rect());
}

void TBrowserHost::setHostedWindow(QWidget *window)
{
    m_hosted = window;
    if (window) {
        window->setParent(this);
        updateSize();
        window->show();
    }
}

void TBrowserHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateSize();
}

void TBrowserHost::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void TBrowserHost::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
