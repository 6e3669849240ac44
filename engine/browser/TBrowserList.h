#pragma once
// Inside the engine layer only: the browsers, the main one and the pop-ups its pages open. It makes
// them (the main one in the window's host, each pop-up in a window of its own), finds them by id,
// raises their events with their ids, and releases them: a pop-up once its window has closed, every
// one on closeAll(). It holds what every browser asks alike (the menu to fill, the key to swallow)
// and the WebRTC setting. The main browser's developer tools reach the pop-ups too. UI thread.

#include "engine/base/TPermission.h"
#include "engine/base/TRenderProcessEnd.h"
#include "engine/base/TResourceResponse.h"
#include "engine/browser/TBrowserQuestions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QKeyEvent;
class QWebEnginePage;
class TBrowser;
class TBrowserHost;
class TDevToolsHost;
class TEngine;

class TBrowserList : public QObject
{
    Q_OBJECT
public:
    // Every browser's page belongs to engine's profile.
    explicit TBrowserList(TEngine &engine, QObject *parent = nullptr);
    ~TBrowserList() override;

    using ContextMenuHandler = TContextMenuHandler;
    ContextMenuHandler &contextMenuHandler() { return m_contextMenuHandler; }
    using KeyEventHandler = TKeyEventHandler;
    KeyEventHandler &keyEventHandler() { return m_keyEventHandler; }
    // WebRTC kept to public interfaces: recorded now, taken by every browser made from now on and
    // by every browser on applyPreferences.
    void setWebRtcRestricted(bool restricted) { m_webRtcRestricted = restricted; }
    bool webRtcRestricted() const { return m_webRtcRestricted; }

    // True while no main browser exists or is being made.
    bool canCreateMain() const { return !m_creating && m_mainId == 0; }
    // Makes the main browser, whose page can load at once; browserCreated waits for hostMain.
    TBrowser *createMain();
    // Puts the main browser in host, browserCreated following; false when there is none or it is
    // already hosted.
    bool hostMain(TBrowserHost *host);
    // Releases every browser, main and pop-ups.
    void closeAll();

    int count() const { return int(m_browsers.size()); }
    const QList<TBrowser *> &all() const { return m_browsers; }
    bool isMain(int id) const { return id == m_mainId && m_mainId != 0; }
    TBrowser *byId(int id) const;
    TBrowser *mainBrowser() const { return m_mainId ? byId(m_mainId) : nullptr; }
    // The main browser once browserCreated was raised for it; null before and once it closes.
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

    // The browsers' events, with the id of the browser that raised them.
    void browserCreated(int browserId);
    void loadingStateChanged(int browserId, bool isLoading, bool canGoBack, bool canGoForward);
    void statusMessage(int browserId, const QString &value);
    void fullScreenModeChanged(int browserId, bool fullscreen);
    void responseReceived(int browserId, const TResourceResponse &response);
    void loadFailed(int browserId, int errorCode, const QString &errorText, const QString &failedUrl);
    void renderProcessTerminated(int browserId, TRenderProcessEnd status, int exitCode);
    void permissionRequested(int browserId, int requestId, const QUrl &origin, TPermission permission);
    void permissionRequestCanceled(int requestId);
    void textRetrieved(const QString &text);

private:
    TBrowser *add(bool popup);
    QWebEnginePage *createPopup();
    void release(TBrowser *browser);
    // Raises a browser's event as this list's, with the browser's id. Each ends with the browser.
    template <typename... Args>
    void forward(TBrowser *browser, void (TBrowser::*event)(Args...), void (TBrowserList::*signal)(int, Args...));

    TEngine &m_engine;
    ContextMenuHandler m_contextMenuHandler;
    KeyEventHandler m_keyEventHandler;
    bool m_webRtcRestricted = false;
    QList<TBrowser *> m_browsers;
    int m_mainId = 0;
    int m_nextId = 1;
    bool m_mainCreated = false;
    bool m_creating = false;
    bool m_mainHosted = false;
    int m_fullScreenId = 0;       // the browser whose page is in full screen
    int m_stallTimeoutMs = 30000; // for browsers made from now on (TWebBrowserProbe sets it)
};
