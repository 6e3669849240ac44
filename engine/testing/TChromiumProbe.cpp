#include "engine/testing/TChromiumProbe.h"

#include "engine/TChromiumBrowser.h"
#include "engine/TDevToolsChannel.h"
#include "engine/TDevToolsFrontEnd.h"
#include "engine/TDevToolsHost.h"

QWebEngineView *TChromiumProbe::mainView(const TChromium &chromium)
{
    TChromium::Browser *browser = chromium.mainBrowser();
    return browser ? browser->view.data() : nullptr;
}

QList<QWebEngineView *> TChromiumProbe::popupViews(const TChromium &chromium)
{
    QList<QWebEngineView *> views;
    for (TChromium::Browser *browser : chromium.m_browsers)
        if (browser->popup && browser->view)
            views << browser->view;
    return views;
}

QWebEnginePage *TChromiumProbe::devToolsPage(const TChromium &chromium)
{
    return chromium.m_devTools ? chromium.m_devTools->page() : nullptr;
}

bool TChromiumProbe::devToolsChannelUp(const TChromium &chromium)
{
    return chromium.m_devTools && chromium.m_devTools->channel()->isUp();
}

bool TChromiumProbe::devToolsChannelWatches(const TChromium &chromium, int browserId)
{
    const int key = chromium.IsMainBrowser(browserId) ? 0 : browserId;
    return chromium.m_devTools && chromium.m_devTools->channel()->watches(key);
}

void TChromiumProbe::setDevToolsTimeout(const TChromium &chromium, int ms)
{
    if (chromium.m_devTools)
        chromium.m_devTools->setTimeout(ms);
}

void TChromiumProbe::setStallTimeout(TChromium &chromium, int ms)
{
    chromium.m_stallTimeoutMs = ms;
}

int TChromiumProbe::stallTimeout(const TChromium &chromium)
{
    return chromium.m_stallTimeoutMs;
}

bool TChromiumProbe::devToolsPageIsLean(const TChromium &chromium)
{
    return chromium.m_devTools && chromium.m_devTools->page()->isLean();
}

void TChromiumProbe::setDevToolsRenewal(const TChromium &chromium, int loads)
{
    if (chromium.m_devTools)
        chromium.m_devTools->setLoadsPerRenewal(loads);
}
