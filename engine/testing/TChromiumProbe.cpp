#include "engine/testing/TChromiumProbe.h"

#include "engine/TBrowser.h"
#include "engine/TBrowserList.h"
#include "engine/TDevToolsChannel.h"
#include "engine/TDevToolsFrontEnd.h"
#include "engine/TDevToolsHost.h"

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

TDevToolsHost *TChromiumProbe::devToolsOf(const TChromium &chromium)
{
    TBrowser *main = chromium.m_browsers->mainBrowser();
    return main ? main->devTools() : nullptr;
}

QWebEngineView *TChromiumProbe::mainView(const TChromium &chromium)
{
    TBrowser *browser = chromium.m_browsers->mainBrowser();
    return browser ? browser->view() : nullptr;
}

QList<QWebEngineView *> TChromiumProbe::popupViews(const TChromium &chromium)
{
    QList<QWebEngineView *> views;
    for (TBrowser *browser : chromium.m_browsers->all())
        if (browser->isPopup() && browser->view())
            views << browser->view();
    return views;
}

QWebEnginePage *TChromiumProbe::devToolsPage(const TChromium &chromium)
{
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools ? devTools->page() : nullptr;
}

bool TChromiumProbe::devToolsChannelUp(const TChromium &chromium)
{
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools && devTools->channel()->isUp();
}

bool TChromiumProbe::devToolsChannelWatches(const TChromium &chromium, int browserId)
{
    const int key = chromium.IsMainBrowser(browserId) ? 0 : browserId;
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools && devTools->channel()->watches(key);
}

void TChromiumProbe::setDevToolsTimeout(const TChromium &chromium, int ms)
{
    if (TDevToolsHost *devTools = devToolsOf(chromium))
        devTools->setTimeout(ms);
}

void TChromiumProbe::setStallTimeout(TChromium &chromium, int ms)
{
    chromium.m_browsers->setStallTimeout(ms);
}

int TChromiumProbe::stallTimeout(const TChromium &chromium)
{
    return chromium.m_browsers->stallTimeout();
}

bool TChromiumProbe::devToolsPageIsLean(const TChromium &chromium)
{
    TDevToolsHost *devTools = devToolsOf(chromium);
    return devTools && devTools->page()->isLean();
}

void TChromiumProbe::watchContextMenus(TChromium &chromium, QObject *context,
                                       std::function<void(int, const TContextMenuParams &)> watch)
{
    watchHandler(chromium.m_contextMenuHandler, context,
                 [watch](int id, const TContextMenuParams &params, TMenuModel &) { watch(id, params); });
}

void TChromiumProbe::watchKeyEvents(TChromium &chromium, QObject *context,
                                    std::function<void(int, const QKeyEvent &)> watch)
{
    watchHandler(chromium.m_keyEventHandler, context,
                 [watch](int id, const QKeyEvent &key, bool &) { watch(id, key); });
}
