// Creating the browser once the engine allows it, and keeping the engine told of window moves.
#include "ui/mainwindow/TMainWindow.h"

#include "ui/mainwindow/SiteUrls.h"
#include "engine/process/TEngine.h"
#include "engine/browser/TWebBrowser.h"
#include "ui/mainwindow/TStatusReports.h"

#include <QMoveEvent>

#include <utility>


namespace {

// What every main browser is made with.
void setUp(TWebBrowser *browser)
{
    browser->setWebRtcRestricted(true);
}

} // namespace

TWebBrowser *TMainWindow::startBrowser(TEngine &engine)
{
    auto *browser = new TWebBrowser(engine);
    setUp(browser);
    browser->startBrowser(QString::fromLatin1(HomeSiteUrl));
    return browser;
}

void TMainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Leaving full screen re-shows the window with a new frame; the browser is already there.
    // A browser made before the window was hosted as the window was built.
    if (std::exchange(m_shown, true) || m_homeAsked)
        return;
    m_status->show(tr("Initializing browser. Please wait..."));
    setUp(m_browser);
    m_browser->createBrowser(BrowserHost);
}

void TMainWindow::onAfterCreated(int browserId)
{
    // A pop-up's creation must not send the main browser home again.
    if (m_browser->isMainBrowser(browserId))
        QMetaObject::invokeMethod(this, &TMainWindow::browserCreated, Qt::QueuedConnection);
}

void TMainWindow::browserCreated()
{
    BrowserHost->updateSize();
    NavControlPnl->setEnabled(true);
    if (!std::exchange(m_homeAsked, false))
        m_browser->load(QString::fromLatin1(HomeSiteUrl));
}

void TMainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The frame's size is known only once the window manager has framed the window.
    placeContent();
    m_browser->notifyMoveOrResizeStarted();
}
