#pragma once
// The browser component: the one place that knows Qt WebEngine. The window sees operations (which
// act on the main browser, the first one created, and do nothing until it exists) and events
// (signals named after the engine's events, carrying the id of the browser that raised them: the
// main browser or a pop-up). Every signal is emitted on the UI thread; handlers connected with
// direct connections run inside the engine's callback, so they must not open dialogs (post instead).
// The questions answered through a reference (the menu to fill, the key to swallow, where a
// download goes) are no signals: each has one handler (TOwnedHandler), which the window sets;
// setting another replaces it.
//
// TWebBrowser is a facade; the state lives in the objects behind it:
// - TBrowserList: the browsers, main and pop-ups (making, finding, releasing them, their ids, which
//   one is in full screen), and their events raised with their ids;
// - TBrowser, one per browser: its page, view and window, its load handler (TBrowserLoad), keys,
//   context menu, permission questions, text retrieval, and the main one's developer tools
//   (TDevToolsHost, which also answers the frame queries);
// - TPageTools: zoom step, PDF queue, host resolution; TDownloads: the profile's downloads;
//   TPreferenceSaver: savePreferences; TProxyHandler: the proxy, the custom header and what a
//   restart carries over; TSiteLogin: sites' password questions.

#include "engine/base/TPermission.h"
#include "engine/base/TRenderProcessEnd.h"
#include "engine/base/TResourceResponse.h"
#include "engine/browser/TBrowserQuestions.h"
#include "engine/browser/TContextMenu.h"
#include "engine/downloads/TDownloadItem.h"
#include "engine/downloads/TDownloadQuestion.h"
#include "engine/network/TProxySettings.h"
#include "engine/network/TSiteLoginQuestion.h"
#include "engine/base/TRestartState.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QUrl>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QImage;
class QKeyEvent;
class QWebEnginePage;
class QWidget;
class TBrowser;
class TBrowserList;
class TBrowserHost;
class TDesktopNotifications;
class TDownloads;
class TEngine;
class TPageNotifications;
class TPageTools;
class TPreferenceSaver;
class TProxyHandler;
class TSiteLogin;

class TWebBrowser : public QObject
{
    Q_OBJECT
public:
    // engine: the started engine, which outlives this.
    explicit TWebBrowser(TEngine &engine, QObject *parent = nullptr);
    ~TWebBrowser() override;

    // Makes the main browser before its window exists and asks it for url at once, so the page
    // comes while the window is built. False (and nothing done) while the engine is not ready, or
    // when a main browser exists or is being made.
    bool startBrowser(const QString &url);
    // Puts the main browser startBrowser made in host, its window's place for it; browserCreated
    // follows. False (and nothing done) when there is no such browser or it is already hosted.
    bool hostBrowser(TBrowserHost *host);
    // True once the main browser exists and is not closing.
    bool isInitialized() const;
    // Closes every browser (main and pop-ups) and releases them; the engine may shut down after.
    void closeBrowsers();
    int browserCount() const;
    bool isMainBrowser(int browserId) const;
    // The desktop's notification service; the pages' notifications go through it too.
    TDesktopNotifications *desktopNotifications() const { return m_desktopNotifications; }

    void load(const QString &url);
    void back();
    void forward();
    void reload();
    void stop();
    // Tells the engine the hosting window moves: the main browser's own pop-ups (an open <select>
    // list) close; nothing else does.
    void notifyMoveOrResizeStarted();
    // Asks the page that took the window to full screen to leave it (as the Escape key does in a
    // browser); fullScreenModeChanged follows. Nothing while no page is in full screen.
    void exitFullScreen();

    // Tools, on the main browser; nothing until it exists.
    // The engine's print dialog for the main browser's page, then the page printed at PrintResolution.
    void print();
    static constexpr int PrintResolution = 300; // dots per inch
    // A PDF of the page (A4, 1 cm margins, portrait, no backgrounds, no header or footer);
    // pdfPrinted follows, once for each call, in the order of the calls.
    void printToPdf(const QString &filePath);
    // Along the zoom steps, 25 to 500 per cent; the browser starts at 100.
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // Resolves url's host with the system's resolver; hostResolved follows (0 or the
    // engine's negative error number, and the addresses).
    void resolveHost(const QString &url);

    // What a browser's keys ask of that browser, the main one or a pop-up (MainBrowser: the main
    // one); nothing for an id that is none. Zoom and print as the tools above; a pop-up's zoom steps
    // from its own factor.
    enum class TBrowserCommand { Back, Forward, Reload, ReloadBypassingCache, Print, ZoomIn, ZoomOut, ResetZoom };
    static constexpr int MainBrowser = 0; // browsers' ids start at 1
    void runCommand(int browserId, TBrowserCommand command);

    // Finding text in the main browser's page: from the active match on (or back, towards the
    // start), wrapping round; textFound follows each call. Empty text clears the matches.
    void findText(const QString &text, bool backward);
    // Stops finding: the matches go, the active one stays the page's selection.
    void stopFinding();

    // Proxy and custom header (kept by TProxyHandler). The proxy settings are recorded, and applied
    // by applyPreferences; the header is sent from the next request on.
    TProxySettings proxySettings() const;
    void setProxySettings(const TProxySettings &settings);
    TCustomHeader customHeader() const;
    void setCustomHeader(const TCustomHeader &header);
    // Applies the preferences to the browsers. A proxy the running engine cannot take (SOCKS4, a
    // PAC script, auto-detection, a bypass list, or leaving a proxy the engine started with) is
    // not applied: NeedsRestart, and restartState() is what a program started anew needs.
    TProxyUpdate applyPreferences();
    // Forgets recorded proxy settings that were not applied.
    void revertProxyToInForce();
    // Starts the program anew with restartState() (TEngine::restart says how); done as there.
    void restartProgram(std::function<void(bool ok, const QString &error)> done);

    // WebRTC kept to public interfaces (no local addresses, no UDP around the proxy): Qt WebEngine's
    // one WebRTC setting. Recorded now, applied to every browser when it is created.
    void setWebRtcRestricted(bool restricted);

    // Preferences: writes every preference of the main browser's profile to fileName as text, one
    // "path : value" line each. Nothing for an empty name or without a browser; otherwise
    // preferencesSaved follows, queued, in the order of the calls.
    void savePreferences(const QString &fileName);

    // Frames and developer tools, through the main browser's DevTools page.
    // Frame data of the main browser's page, every frame (nested, named, unnamed, cross-origin), main
    // frame first, then document order. done runs later on the UI thread exactly once; ok false (and
    // an empty list) while there is no browser, on a channel failure or a timeout. Ids: the engine's
    // frame token's first 64 bits read as a signed integer; names empty for unnamed frames.
    void frameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done);
    void frameNames(std::function<void(bool ok, const QStringList &names)> done);
    // Opens the developer tools docked in host, inspecting the element at inspectAt (main view
    // coordinates) when given; nothing if already open or no browser.
    void showDevTools(std::optional<QPoint> inspectAt, TBrowserHost *host);
    // Detaches the developer tools from host and closes them.
    void closeDevTools(TBrowserHost *host);

    // When a page's renderer ends, and what pages ask to be allowed.
    // The widget showing that browser's page: inside the main browser's host, or a pop-up's window.
    QWidget *browserWidget(int browserId) const;
    // Loads that browser's page again; after its renderer ended, a new one shows it.
    void reloadBrowser(int browserId);
    // The answer to permissionRequested; the page learns it at once. Nothing for a request that is
    // no longer waiting.
    void continuePermission(int requestId, bool allow);
    // The question waiting longest for its answer, of every browser; none while no page waits.
    // The questions are kept here alone, from permissionRequested until they are answered or
    // withdrawn; a withdrawn one has left before permissionRequestCanceled reports it, so a handler
    // of that signal finds the question to show next here.
    std::optional<TPermissionRequest> nextPermissionRequest() const;

    // Context menu, page script, page text, snapshots and printing.
    // Runs code in the main frame of that browser (main or pop-up); nothing without it.
    void runJavaScript(int browserId, const QString &code);
    // The main browser's HTML source, or its displayed text, raised later as textRetrieved.
    void retrieveHtml();
    void retrieveText();
    // What the main browser's view shows, given to done later, once; ok false without a browser or
    // when nothing could be taken.
    void takeSnapshot(std::function<void(bool ok, const QImage &bitmap)> done);

    // A right-click: the engine's own menu is in model; the handler may append to it.
    void setContextMenuHandler(QObject *owner, TContextMenuHandler::Function handler);
    template <typename Owner>
    void setContextMenuHandler(Owner *owner, void (Owner::*handler)(int, const TContextMenuParams &, TMenuModel &))
    {
        setContextMenuHandler(owner, TContextMenuHandler::bind(owner, handler));
    }
    // A download is about to start: the handler must call start.saveInFolder() before returning,
    // or it does not start.
    void setBeforeDownloadHandler(QObject *owner, TBeforeDownloadHandler::Function handler);
    template <typename Owner>
    void setBeforeDownloadHandler(Owner *owner, void (Owner::*handler)(int, const TDownloadItem &, const QString &,
                                                                        TDownloadStart &))
    {
        setBeforeDownloadHandler(owner, TBeforeDownloadHandler::bind(owner, handler));
    }
    // A key the page of a browser (main or pop-up) did not consume; Result true swallows it.
    void setKeyEventHandler(QObject *owner, TKeyEventHandler::Function handler);
    // A site of a browser (main or pop-up) asks for a user name and password: the handler fills in
    // the answer before it returns (the engine takes it only then), so it asks in a modal box of
    // its own event loop. Nothing set, or nothing given, cancels. The engine keeps what was given
    // for the session, in memory: another page of the same realm does not ask again. Proxies'
    // questions never come here.
    void setSiteLoginHandler(QObject *owner, TSiteLoginHandler::Function handler);

signals:
    // The active match (1 for the first, 0 for none) among the matches in the page.
    void textFound(int activeMatch, int matches);

    // The proxy refused the user name and password in force; they are not sent to it again.
    void proxyCredentialsRefused(const QString &proxyHost);

    // What retrieveHtml or retrieveText asked for.
    void textRetrieved(const QString &text);

    // The page whose site login question shows went away (its pop-up closed, its browser was
    // released): its answer is no longer waited for.
    void siteLoginWithdrawn(int browserId);

    void browserCreated(int browserId);
    void loadingStateChanged(int browserId, bool isLoading, bool canGoBack, bool canGoForward);
    void statusMessage(int browserId, const QString &value);
    // Whenever what a download shows changes; one that the engine resumes goes on under its first path.
    void downloadUpdated(int browserId, const TDownloadItem &item);
    void fullScreenModeChanged(int browserId, bool fullscreen);
    void pdfPrinted(bool ok);
    void hostResolved(int result, const QStringList &resolvedIps);
    // Preferences: the end of savePreferences; ok false when nothing could be written.
    void preferencesSaved(bool ok);

    // Each response for a request of a browser's main frame (the document and every sub-resource it
    // loads); responses of sub-frames are not raised. Until the engine's protocol channel is up, the
    // main frame's document as the public load events report it (URL, HTTP status, MIME type).
    void responseReceived(int browserId, const TResourceResponse &response);
    // A page's document (the main browser's or a pop-up's) was asked for and its request goes on to
    // the network: the engine has done this thread's part of starting that navigation.
    void documentRequested(const QUrl &url);
    // The renderer of that browser's page ended; the page shows nothing until it loads again.
    void renderProcessTerminated(int browserId, TRenderProcessEnd status, int exitCode);
    // A page of that browser asks for permission; the page waits until continuePermission(requestId).
    // origin is the asking site's scheme, host and port.
    void permissionRequested(int browserId, int requestId, const QUrl &origin, TPermission permission);
    // The page no longer waits for that answer (it went away, or its browser closed).
    void permissionRequestCanceled(int requestId);

    // A browser's (main or pop-up) main-frame load failed: the site could not be reached, the
    // connection broke, its certificate was refused, or the stall guard stopped it (ERR_TIMED_OUT).
    // errorCode is the engine's network error (TNetError.h), errorText its name as the engine
    // gives it. The browser shows the engine's error page, or the program's message where the
    // engine shows none. A load the user or a newer load stopped is no failure.
    void loadFailed(int browserId, int errorCode, const QString &errorText, const QString &failedUrl);

private:
    // What a program started anew takes over: the recorded proxy's switches, a choice of the
    // system's proxy, the custom header.
    TRestartState restartState() const;
    friend class TWebBrowserProbe;

    TBrowser *initializedMain() const;
    bool createMain();
    // Brings to the front the window of the newest browser showing that site (the engine does not
    // say which page sent a notification).
    void raiseWindowOf(const QUrl &origin);

    TEngine &m_engine;
    TBrowserList *m_browsers;
    TProxyHandler *m_proxy;
    TSiteLogin *m_siteLogin;
    TPageTools *m_tools;
    TDownloads *m_downloads;
    TPreferenceSaver *m_preferences;
    TDesktopNotifications *m_desktopNotifications;
    TPageNotifications *m_pageNotifications;
};
