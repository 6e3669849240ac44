// The main browser: made and sent home before the window exists, put in the window as it is
// built; and the engine kept told of window moves.
#include "ui/mainwindow/TMainWindow.h"

#include "ui/mainwindow/SiteUrls.h"
#include "engine/browser/TWebBrowser.h"

#include <QMoveEvent>

TWebBrowser *TMainWindow::startBrowser(TEngine &engine)
{
    auto *browser = new TWebBrowser(engine);
    browser->setWebRtcRestricted(true);
    browser->startBrowser(QString::fromLatin1(HomeSiteUrl));
    return browser;
}

void TMainWindow::mainBrowserHosted(int browserId)
{
    // A pop-up's creation is no concern of the window's controls.
    if (m_browser->isMainBrowser(browserId))
        QMetaObject::invokeMethod(this, &TMainWindow::enableBrowsing, Qt::QueuedConnection);
}

void TMainWindow::enableBrowsing()
{
    BrowserHost->updateSize();
    NavControlPnl->setEnabled(true);
}

void TMainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The frame's size is known only once the window manager has framed the window.
    placeContent();
    m_browser->notifyMoveOrResizeStarted();
}
