#include "engine/testing/TWebBrowserProbe.h"

#include "engine/browser/TBrowser.h"
#include "engine/browser/TBrowserList.h"
#include "engine/devtools/TDevToolsChannel.h"
#include "engine/devtools/TDevToolsFrontEnd.h"
#include "engine/devtools/TDevToolsHost.h"

namespace {

// The handler in place, then the watch.
template <typename... Args, typename Watch>
void watchHandler(TOwnedHandler<Args...> &handler, QObject *context, Watch watch)
{
    QObject *owner = handler.owner() ? handler.owner() : context;
    handler.set(owner, [handler, context = QPointer<QObject>(context), watch](Args... args) {
        handler(args...);
        if (context)
            watch(args...);
    });
}

} // namespace

TDevToolsHost *TWebBrowserProbe::devToolsOf(const TWebBrowser &chromium)
{
    TBrowser *main = chromium.m_browsers->mainBrowser();
    return main ? main->devTools() : nullptr;
}

QWebEngineView *TWebBrowserProbe::mainView(const TWebBrowser &chromium)
{
    TBrowser *browser = chromium.m_browsers->mainBrowser();
    return browser ? browser->view() : nullptr;
}

QList<QWebEngineView *> TWebBrowserProbe::popupViews(const TWebBrowser &chromium)
{
    QList<QWebEngineView *> views;
    for (TBrowser *browser : chromium.m_browsers->all())
        if (browser->isPopup() && browser->view())
            views << browser->view();
    return views;
}

QWebEnginePage *TWebBrowserProbe::devToolsPage(const TWebBrowser &chromium)
{
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools ? devTools->page() : nullptr;
}

bool TWebBrowserProbe::devToolsChannelUp(const TWebBrowser &chromium)
{
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools && devTools->channel()->isUp();
}

bool TWebBrowserProbe::devToolsChannelWatches(const TWebBrowser &chromium, int browserId)
{
    const int key = chromium.isMainBrowser(browserId) ? 0 : browserId;
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools && devTools->channel()->watches(key);
}

void TWebBrowserProbe::setDevToolsTimeout(const TWebBrowser &chromium, int ms)
{
    if (TDevToolsHost *devTools = devToolsOf(chromium))
        devTools->setTimeout(ms);
}

void TWebBrowserProbe::setStallTimeout(TWebBrowser &chromium, int ms)
{
    chromium.m_browsers->setStallTimeout(ms);
}

int TWebBrowserProbe::stallTimeout(const TWebBrowser &chromium)
{
    return chromium.m_browsers->stallTimeout();
}

bool TWebBrowserProbe::devToolsPageIsLean(const TWebBrowser &chromium)
{
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools && devTools->page()->isLean();
}

void TWebBrowserProbe::watchContextMenus(TWebBrowser &chromium, QObject *context,
                                       std::function<void(int, const TContextMenuParams &)> watch)
{
    watchHandler(chromium.m_contextMenuHandler, context,
                 [watch](int id, const TContextMenuParams &params, TMenuModel &) { watch(id, params); });
}

void TWebBrowserProbe::watchKeyEvents(TWebBrowser &chromium, QObject *context,
                                    std::function<void(int, const QKeyEvent &)> watch)
{
    watchHandler(chromium.m_keyEventHandler, context,
                 [watch](int id, const QKeyEvent &key, bool &) { watch(id, key); });
}
