#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/HeapTrim.h"
#include "engine/TBrowserView.h"
#include "engine/TCEFWindowParent.h"
#include "engine/TCefApplication.h"
#include "engine/TPopupWindow.h"
#include "engine/TProxyHandler.h"

#include <QApplication>
#include <QEvent>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Hands the engine's pop-up requests to the component, so pop-ups become browsers of their own.
class TBrowserPage : public QWebEnginePage
{
public:
    TBrowserPage(QWebEngineProfile *profile, TChromium *owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return m_owner->createPopup(); }

private:
    TChromium *m_owner;
};

TChromium::TChromium(QObject *parent) : QObject(parent), m_proxy(new TProxyHandler(this))
{
    connect(m_proxy, &TProxyHandler::loadReleased, this, &TChromium::LoadURL);
    connect(m_proxy, &TProxyHandler::credentialsRefused, this, &TChromium::OnProxyCredentialsRefused);
}

TChromium::~TChromium()
{
    CloseBrowser();
}

bool TChromium::CreateBrowser(TCEFWindowParent *parent)
{
    if (!EngineApp || !EngineApp->GlobalContextInitialized() || !EngineApp->Profile() || !parent)
        return false;
    if (m_creating || m_mainId != 0)
        return false;
    connect(EngineApp->Profile(), &QWebEngineProfile::downloadRequested, this, &TChromium::handleDownloadRequest,
            Qt::UniqueConnection);
    m_proxy->setUp();
    m_creating = true;
    Browser *browser = addBrowser(parent);
    m_mainId = browser->id;
    // The page shows the engine's initial empty document (about:blank) without navigating there:
    // a navigation costs a renderer round trip that the home page's navigation then cancels or
    // follows (leaving a blank page behind the home page in the history). Asking for the history
    // makes the engine create the page and its view now, while the window is not yet mapped on
    // its first show: Qt fits the window's surface to the view before it appears rather than
    // re-creating the window on screen, and the renderer starts while the window is shown.
    browser->page->history()->count();
    // The engine reports creation after the call returns, as it does for every browser.
    QMetaObject::invokeMethod(this, [this, id = browser->id] {
        m_creating = false;
        if (m_mainId != id)
            return;
        m_mainCreated = true;
        emit OnAfterCreated(id);
    }, Qt::QueuedConnection);
    return true;
}

bool TChromium::Initialized() const
{
    return m_mainCreated && mainBrowser();
}

void TChromium::CloseBrowser()
{
    // Views first, then pages: a page must not outlive the profile, and a view must not keep a
    // deleted page.
    const QList<Browser *> browsers = m_browsers;
    for (Browser *browser : browsers)
        releaseBrowser(browser);
}

TChromium::Browser *TChromium::addBrowser(QWidget *host)
{
    auto *browser = new Browser;
    browser->id = m_nextId++;
    browser->page = new TBrowserPage(EngineApp->Profile(), this);
    applyPreferences(browser->page);
    browser->view = new TBrowserView(
        [this, id = browser->id](QContextMenuEvent *event) { showContextMenu(id, event); });
    browser->view->setPage(browser->page);
    if (auto *parent = qobject_cast<TCEFWindowParent *>(host)) {
        parent->setHostedWindow(browser->view);
    } else {
        browser->popup = true;
        auto *window = new TPopupWindow;
        window->resize(800, 600);
        window->setHostedWindow(browser->view);
        window->installEventFilter(this);
        browser->window = window;
    }
    m_browsers.append(browser);
    connectPage(browser);
    setUpPageCommands(browser->id);
    connectKeys(browser);
    return browser;
}

QWebEnginePage *TChromium::createPopup()
{
    if (!EngineApp || !EngineApp->Profile())
        return nullptr;
    Browser *browser = addBrowser(nullptr);
    QWidget *window = browser->window;
    connect(browser->page, &QWebEnginePage::titleChanged, window, &QWidget::setWindowTitle);
    connect(browser->page, &QWebEnginePage::geometryChangeRequested, window, [window](const QRect &geometry) {
        // The page asks for its content size; the window frame comes on top of it.
        window->resize(geometry.size().expandedTo(QSize(100, 100)));
        if (geometry.topLeft() != QPoint(0, 0))
            window->move(geometry.topLeft());
    });
    connect(browser->page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    window->show();
    QMetaObject::invokeMethod(this, [this, id = browser->id] {
        if (browserById(id))
            emit OnAfterCreated(id);
    }, Qt::QueuedConnection);
    return browser->page;
}

void TChromium::applyPreferences(QWebEnginePage *page) const
{
    QWebEngineSettings *settings = page->settings();
    // Qt WebEngine's one WebRTC knob: keep WebRTC off local interfaces whenever the policy asks
    // for anything stricter than the default.
    const bool restrictWebRtc = m_webrtcPolicy == hpDefaultPublicInterfaceOnly
        || m_webrtcPolicy == hpDisableNonProxiedUDP || m_webrtcMultipleRoutes == STATE_DISABLED
        || m_webrtcNonproxiedUdp == STATE_DISABLED;
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, restrictWebRtc);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
}

void TChromium::connectPage(Browser *browser)
{
    // The connections end with the browser: releaseBrowser() disconnects the page first.
    QWebEnginePage *page = browser->page;
    m_proxy->connectPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this, browser](const QWebEngineLoadingInfo &info) {
        browser->loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        emitLoadingState(browser);
    });
    // History changes as a navigation commits, after the load started.
    connect(page, &QWebEnginePage::urlChanged, this, [this, browser] { emitLoadingState(browser); });
    connect(page, &QWebEnginePage::linkHovered, this,
            [this, id = browser->id](const QString &url) { emit OnStatusMessage(id, url); });
    connect(page, &QWebEnginePage::fullScreenRequested, this,
            [this, id = browser->id](QWebEngineFullScreenRequest request) {
                request.accept();
                m_fullScreenId = request.toggleOn() ? id : 0;
                emit OnFullScreenModeChange(id, request.toggleOn());
            });
    connectResponses(browser);
    connectFaults(browser);
    connectLoadErrors(browser);
}

bool TChromium::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // A pop-up's window closed (by the user or by its page): the browser goes, once the
        // engine has returned from whatever call brought the close.
        for (Browser *browser : std::as_const(m_browsers)) {
            if (browser->popup && browser->window == watched) {
                QMetaObject::invokeMethod(this, [this, id = browser->id] { releaseBrowserById(id); },
                                          Qt::QueuedConnection);
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void TChromium::releaseBrowserById(int id)
{
    if (Browser *browser = browserById(id))
        releaseBrowser(browser);
}

void TChromium::emitLoadingState(Browser *browser)
{
    QWebEngineHistory *history = browser->page->history();
    emit OnLoadingStateChange(browser->id, browser->loading, history->canGoBack(), history->canGoForward());
}

void TChromium::releaseBrowser(Browser *browser)
{
    if (!m_browsers.removeOne(browser))
        return;
    if (browser->id == m_mainId) {
        m_mainId = 0;
        m_mainCreated = false;
        releaseDevTools();
    }
    if (browser->view) {
        QWebEngineView *view = browser->view;
        browser->view = nullptr;
        view->disconnect(this);
        view->setPage(nullptr);
        delete view;
    }
    delete browser->window;
    cancelPermissionRequests(browser->page);
    browser->page->disconnect(this);
    delete browser->page;
    delete browser;
    HeapTrim::soon();
}

TChromium::Browser *TChromium::browserById(int id) const
{
    for (Browser *browser : m_browsers)
        if (browser->id == id)
            return browser;
    return nullptr;
}

TChromium::Browser *TChromium::mainBrowser() const
{
    return m_mainId ? browserById(m_mainId) : nullptr;
}

void TChromium::LoadURL(const QString &url)
{
    if (!Initialized())
        return;
    if (m_proxy->holdLoad(url))
        return;
    mainBrowser()->page->load(QUrl(url)); // as given: "file:///" + a path stays what it is
}

void TChromium::GoBack() { triggerOnMainBrowser(QWebEnginePage::Back); }
void TChromium::GoForward() { triggerOnMainBrowser(QWebEnginePage::Forward); }
void TChromium::Reload() { triggerOnMainBrowser(QWebEnginePage::Reload); }
void TChromium::StopLoad() { triggerOnMainBrowser(QWebEnginePage::Stop); }

void TChromium::triggerOnMainBrowser(int action)
{
    if (Initialized())
        mainBrowser()->page->triggerAction(QWebEnginePage::WebAction(action));
}

void TChromium::NotifyMoveOrResizeStarted()
{
    if (!Initialized() || !mainBrowser()->view)
        return;
    // An open <select> list is a pop-up window of the view's own; it would stay behind at the old
    // place. Other pop-ups (the program's menus) are not the engine's to close.
    QWebEngineView *view = mainBrowser()->view;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowType() != Qt::Popup || !window->isVisible())
            continue;
        for (QObject *owner = window->parent(); owner; owner = owner->parent()) {
            if (owner == view) {
                window->close();
                break;
            }
        }
    }
}

void TChromium::ExitFullScreen()
{
    if (Browser *browser = browserById(m_fullScreenId))
        browser->page->triggerAction(QWebEnginePage::ExitFullScreen);
}
