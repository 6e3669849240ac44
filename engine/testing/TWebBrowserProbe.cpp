#include "engine/testing/TWebBrowserProbe.h"

#include "engine/browser/TWebBrowser.h"
#include "engine/browser/TBrowser.h"
#include "engine/browser/TBrowserList.h"
#include "engine/browser/TBrowserLoad.h"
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

TDevToolsHost *TWebBrowserProbe::devToolsOf(const TWebBrowser &webBrowser)
{
    TBrowser *main = webBrowser.m_browsers->mainBrowser();
    return main ? main->devTools() : nullptr;
}

QWebEngineView *TWebBrowserProbe::mainView(const TWebBrowser &webBrowser)
{
    TBrowser *browser = webBrowser.m_browsers->mainBrowser();
    return browser ? browser->view() : nullptr;
}

QList<QWebEngineView *> TWebBrowserProbe::popupViews(const TWebBrowser &webBrowser)
{
    QList<QWebEngineView *> views;
    for (TBrowser *browser : webBrowser.m_browsers->all())
        if (browser->isPopup() && browser->view())
            views << browser->view();
    return views;
}

QWebEnginePage *TWebBrowserProbe::devToolsPage(const TWebBrowser &webBrowser)
{
    TDevToolsHost *devTools = devToolsOf(webBrowser);
    return devTools ? devTools->frontEnd() : nullptr;
}

bool TWebBrowserProbe::devToolsChannelUp(const TWebBrowser &webBrowser)
{
    TDevToolsHost *devTools = devToolsOf(webBrowser);
    return devTools && devTools->channel()->isUp();
}

bool TWebBrowserProbe::devToolsChannelWatches(const TWebBrowser &webBrowser, int browserId)
{
    TBrowser *browser = webBrowser.m_browsers->byId(browserId);
    TDevToolsHost *devTools = devToolsOf(webBrowser);
    return browser && devTools && devTools->channel()->watches(browser->page());
}

void TWebBrowserProbe::setDevToolsTimeout(const TWebBrowser &webBrowser, int ms)
{
    if (TDevToolsHost *devTools = devToolsOf(webBrowser))
        devTools->setTimeout(ms);
}

void TWebBrowserProbe::setStallTimeout(TWebBrowser &webBrowser, int ms)
{
    webBrowser.m_browsers->setStallTimeout(ms);
}

int TWebBrowserProbe::stallTimeout(const TWebBrowser &webBrowser)
{
    return webBrowser.m_browsers->stallTimeout();
}

void TWebBrowserProbe::watchStallChecks(const TWebBrowser &webBrowser, QObject *context,
                                        std::function<void(bool)> watch)
{
    if (TBrowser *main = webBrowser.m_browsers->mainBrowser())
        QObject::connect(main->loadHandler(), &TBrowserLoad::stallChecked, context, std::move(watch));
}

bool TWebBrowserProbe::devToolsPageIsLean(const TWebBrowser &webBrowser)
{
    TDevToolsHost *devTools = devToolsOf(webBrowser);
    return devTools && devTools->frontEnd()->isLean();
}

void TWebBrowserProbe::watchContextMenus(TWebBrowser &webBrowser, QObject *context,
                                       std::function<void(int, const TContextMenuParams &)> watch)
{
    watchHandler(webBrowser.m_browsers->contextMenuHandler(), context,
                 [watch](int id, const TContextMenuParams &params, TMenuModel &) { watch(id, params); });
}

void TWebBrowserProbe::watchKeyEvents(TWebBrowser &webBrowser, QObject *context,
                                    std::function<void(int, const QKeyEvent &)> watch)
{
    watchHandler(webBrowser.m_browsers->keyEventHandler(), context,
                 [watch](int id, const QKeyEvent &key, bool &) { watch(id, key); });
}
