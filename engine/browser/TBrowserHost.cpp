#include "engine/browser/TBrowserHost.h"

#include <QKeyEvent>

TBrowserHost::TBrowserHost(QWidget *parent) : QWidget(parent)
{
    // The browser paints the whole area; nothing of the host shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBrowserHost::UpdateSize()
{
    if (m_hosted)
        m_hosted->setGeometry(rect());
}

void TBrowserHost::setHostedWindow(QWidget *window)
{
    m_hosted = window;
    if (window) {
        window->setParent(this);
        UpdateSize();
        window->show();
    }
}

void TBrowserHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateSize();
}

void TBrowserHost::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void TBrowserHost::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
