// Creating the browser once the engine allows it, and keeping the engine told of window moves.
#include "ui/main/TMainWindowFrm.h"

#include "ui/main/SiteUrls.h"
#include "engine/TCefApplication.h"
#include "engine/TChromium.h"

#include <QMoveEvent>

#include <utility>


namespace {

// What every main browser is made with.
void setUp(TChromium *browser)
{
    browser->setWebRtcRestricted(true);
}

} // namespace

TChromium *TMainWindowFrm::StartBrowser()
{
    auto *browser = new TChromium;
    setUp(browser);
    browser->StartBrowser(QString::fromLatin1(HomeSiteUrl));
    return browser;
}

void TMainWindowFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Leaving full screen re-shows the window with a new frame; the browser is already there.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainWindowFrm::FormShow()
{
    if (m_homeAsked)
        return; // hosted as the window was built
    ShowStatusText(tr("Initializing browser. Please wait..."));
    setUp(Chromium1);
    Chromium1->CreateBrowser(CEFWindowParent1);
}

void TMainWindowFrm::Chromium1AfterCreated(int browserId)
{
    // A pop-up's creation must not send the main browser home again.
    if (Chromium1->IsMainBrowser(browserId))
        QMetaObject::invokeMethod(this, &TMainWindowFrm::browserCreated, Qt::QueuedConnection);
}

void TMainWindowFrm::browserCreated()
{
    CEFWindowParent1->UpdateSize();
    NavControlPnl->setEnabled(true);
    if (!std::exchange(m_homeAsked, false))
        Chromium1->LoadURL(QString::fromLatin1(HomeSiteUrl));
}

void TMainWindowFrm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The frame's size is known only once the window manager has framed the window.
    FormResize();
    Chromium1->NotifyMoveOrResizeStarted();
}
