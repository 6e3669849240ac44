#pragma once
// Test-only access to the engine objects behind a TWebBrowser: the suites drive and inspect the real
// pages through it. The program never links this. UI thread.

#include <QList>

#include <functional>

class QObject;
class QWebEnginePage;
class QWebEngineView;
class TWebBrowser;
class TContextMenuParams;
class TDevToolsHost;
class QKeyEvent;

class TWebBrowserProbe
{
public:
    // The main browser's view (null until created).
    static QWebEngineView *mainView(const TWebBrowser &webBrowser);
    // The pop-ups' top-level views, oldest first.
    static QList<QWebEngineView *> popupViews(const TWebBrowser &webBrowser);

    // The main browser's DevTools page, lean or the front end (null until it is made); a new one
    // each time the developer tools open or close.
    static QWebEnginePage *devToolsPage(const TWebBrowser &webBrowser);
    // True once the protocol channel through it is up.
    static bool devToolsChannelUp(const TWebBrowser &webBrowser);
    // True while the channel reports the responses of the browser (main or pop-up).
    static bool devToolsChannelWatches(const TWebBrowser &webBrowser, int browserId);
    // How long the channel's commands may take.
    static void setDevToolsTimeout(const TWebBrowser &webBrowser, int ms);

    // How long a main-frame load may go without progress before the stall guard stops it (30 s
    // unless set); applies from the next progress on.
    static void setStallTimeout(TWebBrowser &webBrowser, int ms);
    static int stallTimeout(const TWebBrowser &webBrowser);
    // Each look the main browser's stall guard takes at a load gone quiet, while context lives:
    // stopped is true when it stopped the load.
    static void watchStallChecks(const TWebBrowser &webBrowser, QObject *context, std::function<void(bool stopped)> watch);
    // True while the DevTools page is the lean channel page (the developer tools are closed).
    static bool devToolsPageIsLean(const TWebBrowser &webBrowser);

    // What the window's handler is asked, seen after it answers, while context lives. The handler
    // stays the window's: these only watch.
    static void watchContextMenus(TWebBrowser &webBrowser, QObject *context,
                                  std::function<void(int browserId, const TContextMenuParams &params)> watch);
    static void watchKeyEvents(TWebBrowser &webBrowser, QObject *context,
                               std::function<void(int browserId, const QKeyEvent &key)> watch);

private:
    static TDevToolsHost *devToolsOf(const TWebBrowser &webBrowser);
};
