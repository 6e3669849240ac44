#pragma once
// Inside the engine layer only: TWebBrowser's browsers, the main one and the pop-ups its pages open.
// It makes them (the main one in the window's host, each pop-up in a window of its own), finds them
// by id, raises their events as TWebBrowser's with their ids, and releases them: a pop-up once its window has
// closed, every one on closeAll(). The main browser's developer tools reach the pop-ups too.
// UI thread.

#include "engine/browser/TWebBrowser.h"

#include <QList>
#include <QObject>

class QWebEnginePage;
class TBrowser;
class TBrowserHost;
class TDevToolsHost;
class TEngine;

class TBrowserList : public QObject
{
    Q_OBJECT
public:
    // The browsers' events are raised as webBrowser's. The handlers and the WebRTC setting are
    // webBrowser's too; each browser takes them as it is made.
    // Every browser's page belongs to engine's profile.
    TBrowserList(TWebBrowser *webBrowser, TEngine &engine, const TWebBrowser::ContextMenuHandler &contextMenu,
                 const TWebBrowser::KeyEventHandler &keyEvent, const bool &webRtcRestricted);
    ~TBrowserList() override;

    // True while no main browser exists or is being made.
    bool canCreateMain() const { return !m_creating && m_mainId == 0; }
    // Starts making the main browser in host; afterCreated follows, later. Without a host the
    // browser is made and its page can load, and afterCreated waits for hostMain.
    TBrowser *createMain(TBrowserHost *host);
    // Puts a main browser made without a host in host; false when there is none such.
    bool hostMain(TBrowserHost *host);
    // Releases every browser, main and pop-ups.
    void closeAll();

    int count() const { return int(m_browsers.size()); }
    const QList<TBrowser *> &all() const { return m_browsers; }
    bool isMain(int id) const { return id == m_mainId && m_mainId != 0; }
    TBrowser *byId(int id) const;
    TBrowser *mainBrowser() const { return m_mainId ? byId(m_mainId) : nullptr; }
    // The main browser once afterCreated was raised for it; null before and once it closes.
    TBrowser *initializedMain() const { return m_mainCreated ? mainBrowser() : nullptr; }
    // The browser whose page is in full screen; null while none is.
    TBrowser *fullScreen() const { return byId(m_fullScreenId); }
    // The initialized main browser's developer tools, made if need be.
    TDevToolsHost *mainDevTools() const;

    // The WebRTC setting as it is now, to every browser.
    void applyPreferences();
    // The answer to a browser's permission question; nothing for one that no longer waits.
    void continuePermission(int requestId, bool allow);
    // The question waiting longest of every browser's (the ids grow with time).
    std::optional<TPermissionRequest> nextPermissionRequest() const;
    // How long a main-frame load may go without progress, for every browser now and to come.
    void setStallTimeout(int ms);
    int stallTimeout() const { return m_stallTimeoutMs; }

signals:
    // Each browser's page as it is made, before anything loads in it.
    void pageAdded(QWebEnginePage *page);
    // The main browser's id, and 0 once it is released.
    void mainChanged(int browserId);

private:
    TBrowser *add(bool popup);
    QWebEnginePage *createPopup();
    void release(TBrowser *browser);
    // Raises a browser's event as the component's, with the browser's id. Each ends with the browser.
    template <typename... Args>
    void forward(TBrowser *browser, void (TBrowser::*event)(Args...), void (TWebBrowser::*signal)(int, Args...));

    TWebBrowser *m_webBrowser;
    TEngine &m_engine;
    const TWebBrowser::ContextMenuHandler &m_contextMenu;
    const TWebBrowser::KeyEventHandler &m_keyEvent;
    const bool &m_webRtcRestricted;
    QList<TBrowser *> m_browsers;
    int m_mainId = 0;
    int m_nextId = 1;
    bool m_mainCreated = false;
    bool m_creating = false;
    bool m_mainHosted = false;
    int m_fullScreenId = 0;       // the browser whose page is in full screen
    int m_stallTimeoutMs = 30000; // for browsers made from now on (TWebBrowserProbe sets it)
};
