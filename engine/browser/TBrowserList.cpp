#include "engine/browser/TBrowserList.h"

#include "engine/base/HeapTrim.h"
#include "engine/browser/TBrowser.h"
#include "engine/browser/TBrowserLoad.h"
#include "engine/process/TEngine.h"
#include "engine/devtools/TDevToolsHost.h"

#include <QKeyEvent>
#include <QWebEngineHistory>
#include <QWebEnginePage>

TBrowserList::TBrowserList(TEngine &engine, QObject *parent) : QObject(parent), m_engine(engine) {}

TBrowserList::~TBrowserList()
{
    closeAll();
}

TBrowser *TBrowserList::createMain()
{
    m_creating = true;
    TBrowser *browser = add(false);
    m_mainId = browser->id();
    m_mainHosted = false;
    emit mainChanged(m_mainId);
    // The page shows the engine's initial empty document (about:blank) without navigating there:
    // a navigation costs a renderer round trip that the home page's navigation then cancels or
    // follows (leaving a blank page behind the home page in the history). Asking for the history
    // makes the engine create the page and its view now, before the window is built: the window
    // takes the view in before it first shows, so Qt fits its surface to the view rather than
    // re-creating the window on screen.
    browser->page()->history()->count();
    return browser;
}

bool TBrowserList::hostMain(TBrowserHost *host)
{
    TBrowser *browser = mainBrowser();
    if (!browser || m_mainHosted || !host)
        return false;
    m_mainHosted = true;
    browser->setHost(host);
    // The engine reports creation after the call returns, as it does for every browser.
    QMetaObject::invokeMethod(this, [this, id = browser->id()] {
        m_creating = false;
        if (m_mainId != id)
            return;
        m_mainCreated = true;
        emit browserCreated(id);
    }, Qt::QueuedConnection);
    return true;
}

void TBrowserList::closeAll()
{
    const QList<TBrowser *> browsers = m_browsers;
    for (TBrowser *browser : browsers)
        release(browser);
}

template <typename... Args>
void TBrowserList::forward(TBrowser *browser, void (TBrowser::*event)(Args...),
                           void (TBrowserList::*signal)(int, Args...))
{
    connect(browser, event, this, [this, signal, id = browser->id()](Args... args) { emit(this->*signal)(id, args...); });
}

TBrowser *TBrowserList::add(bool popup)
{
    const int id = m_nextId++;
    TBrowser::Questions questions;
    questions.fillMenu = [this, id](const TContextMenuParams &params, TMenuModel &model) {
        m_contextMenuHandler(id, params, model);
    };
    questions.unconsumedKey = [this, id](const QKeyEvent &key, bool &swallow) { m_keyEventHandler(id, key, swallow); };
    questions.popup = [this] { return createPopup(); };
    auto *browser = new TBrowser(id, popup, m_engine.profile(), std::move(questions), this);
    browser->applyPreferences(m_webRtcRestricted);
    browser->loadHandler()->setStallTimeout(m_stallTimeoutMs);
    emit pageAdded(browser->page());
    if (TBrowser *main = mainBrowser())
        browser->useDevTools(main->devTools());
    m_browsers.append(browser);

    connect(browser, &TBrowser::fullScreenModeChanged, this, [this, id](bool on) { m_fullScreenId = on ? id : 0; });
    forward(browser, &TBrowser::loadingStateChanged, &TBrowserList::loadingStateChanged);
    forward(browser, &TBrowser::statusMessage, &TBrowserList::statusMessage);
    forward(browser, &TBrowser::fullScreenModeChanged, &TBrowserList::fullScreenModeChanged);
    forward(browser, &TBrowser::resourceResponse, &TBrowserList::responseReceived);
    forward(browser, &TBrowser::loadError, &TBrowserList::loadFailed);
    forward(browser, &TBrowser::renderProcessTerminated, &TBrowserList::renderProcessTerminated);
    forward(browser, &TBrowser::permissionRequest, &TBrowserList::permissionRequested);
    connect(browser, &TBrowser::permissionRequestCanceled, this, &TBrowserList::permissionRequestCanceled);
    connect(browser, &TBrowser::textRetrieved, this, &TBrowserList::textRetrieved);
    // Pop-ups are reached through the main browser's DevTools.
    connect(browser, &TBrowser::devToolsCreated, this, [this](TDevToolsHost *devTools) {
        for (TBrowser *popup : std::as_const(m_browsers))
            if (popup->isPopup())
                popup->useDevTools(devTools);
    });
    // The browser goes once the engine has returned from whatever call closed its window.
    connect(browser, &TBrowser::windowClosed, this, [this, browser] {
        QMetaObject::invokeMethod(browser, [this, browser] { release(browser); }, Qt::QueuedConnection);
    });
    return browser;
}

QWebEnginePage *TBrowserList::createPopup()
{
    if (!m_engine.profile())
        return nullptr;
    TBrowser *browser = add(true);
    browser->window()->show();
    QMetaObject::invokeMethod(browser, [this, id = browser->id()] { emit browserCreated(id); }, Qt::QueuedConnection);
    return browser->page();
}

void TBrowserList::release(TBrowser *browser)
{
    if (!m_browsers.removeOne(browser))
        return;
    if (browser->id() == m_mainId) {
        m_mainId = 0;
        m_mainCreated = false;
        // A browser never hosted has no report of its creation on the way.
        if (!std::exchange(m_mainHosted, false))
            m_creating = false;
        emit mainChanged(0);
    }
    browser->release();
    delete browser;
    HeapTrim::soon();
}

TBrowser *TBrowserList::byId(int id) const
{
    for (TBrowser *browser : m_browsers)
        if (browser->id() == id)
            return browser;
    return nullptr;
}

TDevToolsHost *TBrowserList::mainDevTools() const
{
    TBrowser *browser = initializedMain();
    return browser ? browser->ensureDevTools() : nullptr;
}

void TBrowserList::applyPreferences()
{
    for (TBrowser *browser : std::as_const(m_browsers))
        browser->applyPreferences(m_webRtcRestricted);
}

std::optional<TPermissionRequest> TBrowserList::nextPermissionRequest() const
{
    std::optional<TPermissionRequest> next;
    for (const TBrowser *browser : m_browsers) {
        const std::optional<TPermissionRequest> oldest = browser->oldestPermissionRequest();
        if (oldest && (!next || oldest->requestId < next->requestId))
            next = oldest;
    }
    return next;
}

void TBrowserList::continuePermission(int requestId, bool allow)
{
    for (TBrowser *browser : std::as_const(m_browsers))
        if (browser->continuePermission(requestId, allow))
            return;
}

void TBrowserList::setStallTimeout(int ms)
{
    m_stallTimeoutMs = ms;
    for (TBrowser *browser : std::as_const(m_browsers))
        browser->loadHandler()->setStallTimeout(ms);
}
