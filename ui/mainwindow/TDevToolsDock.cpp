#include "ui/mainwindow/TDevToolsDock.h"

#include "engine/base/TBrowserHost.h"
#include "engine/browser/TWebBrowser.h"
#include "ui/widgets/TKeyRouter.h"

TDevToolsDock::TDevToolsDock(TWebBrowser *browser, TBrowserHost *host, TKeyRouter *keys, QWidget *window)
    : QObject(window), m_browser(browser), m_host(host), m_window(window)
{
    keys->bind(Qt::Key_F12, TKeyRouter::Reach::ControlsAndPagesOnRelease, [this] {
        // Once the key's own event is over: the page's key event may still be on the stack.
        QMetaObject::invokeMethod(this, &TDevToolsDock::toggleDevTools, Qt::QueuedConnection);
        return true;
    });
}

void TDevToolsDock::showDevTools(std::optional<QPoint> inspectAt)
{
    m_host->setVisible(true);
    m_host->resize(m_window->frameGeometry().width() / 4, m_host->height());
    m_browser->showDevTools(inspectAt, m_host);
}

void TDevToolsDock::hideDevTools()
{
    m_browser->closeDevTools(m_host);
    m_host->setVisible(false);
    m_host->resize(0, m_host->height());
}

void TDevToolsDock::toggleDevTools()
{
    if (isShown())
        hideDevTools();
    else
        showDevTools();
}

bool TDevToolsDock::isShown() const
{
    return m_host->isVisibleTo(m_window);
}
