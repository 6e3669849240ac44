#include "engine/testing/TChromiumProbe.h"

#include "engine/TChromiumBrowser.h"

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
