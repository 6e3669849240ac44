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
//   TPreferenceSaver: SavePreferences; TProxyHandler: the proxy, the custom header and what a
//   restart carries over.

#include "engine/browser/TContextMenu.h"
#include "engine/downloads/TDownloadItem.h"
#include "engine/network/TProxySettings.h"
#include "engine/process/TRestart.h"
#include "engine/browser/TOwnedHandler.h"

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
class TDownloads;
class TPageTools;
class TPreferenceSaver;
class TProxyHandler;

// How a page's renderer ended.
enum TRenderProcessEnd : int {
    TS_ABNORMAL_TERMINATION, // exited with a code other than 0
    TS_PROCESS_WAS_KILLED,   // by a signal (the out-of-memory killer's included)
    TS_PROCESS_CRASHED,
};

// What a page asks to be allowed.
enum class TPermission {
    Geolocation,
    Notifications,
    Microphone,
    Camera,
    CameraAndMicrophone,
    ScreenCapture,
    ScreenAndAudioCapture,
    PointerLock,
    ClipboardRead,
};

// A permission question a page waits on.
struct TPermissionRequest {
    int requestId = 0;
    QUrl origin; // the asking site's scheme, host and port
    TPermission permission = TPermission::Geolocation;
};

// One response the engine received.
struct TResourceResponse {
    QString url;               // the request's URL
    int status = 0;            // HTTP status
    QString mimeType;
    int postDataElements = -1; // number of post data elements; -1 when the request had no post data
};

class TWebBrowser : public QObject
{
    Q_OBJECT
public:
    explicit TWebBrowser(QObject *parent = nullptr);
    ~TWebBrowser() override;

    // Starts creating the main browser inside parent; false (and nothing done) while the engine is
    // not ready, or when a browser exists or is being created. OnAfterCreated follows.
    bool CreateBrowser(TBrowserHost *parent);
    // Makes the main browser before its window exists and asks it for url at once, so the page
    // comes while the window is built; CreateBrowser then puts it in its place, and OnAfterCreated
    // follows that. False (and nothing done) where CreateBrowser would do nothing.
    bool StartBrowser(const QString &url);
    // True once the main browser exists and is not closing.
    bool Initialized() const;
    // Closes every browser (main and pop-ups) and releases them; the engine may shut down after.
    void CloseBrowser();
    int BrowserCount() const;
    bool IsMainBrowser(int browserId) const;

    void LoadURL(const QString &url);
    void GoBack();
    void GoForward();
    void Reload();
    void StopLoad();
    // Tells the engine the hosting window moves: the main browser's own pop-ups (an open <select>
    // list) close; nothing else does.
    void NotifyMoveOrResizeStarted();
    // Asks the page that took the window to full screen to leave it (as the Escape key does in a
    // browser); OnFullScreenModeChange follows. Nothing while no page is in full screen.
    void ExitFullScreen();

    // Tools, on the main browser; nothing until it exists.
    // The engine's print dialog for the main browser's page, then the page printed at PrintResolution.
    void Print();
    static constexpr int PrintResolution = 300; // dots per inch
    // The main frame's address; empty without a browser.
    QString DocumentURL() const;
    // A PDF of the page (A4, 1 cm margins, portrait, no backgrounds, no header or footer);
    // OnPdfPrintFinished follows, once for each call, in the order of the calls.
    void PrintToPDF(const QString &aFilePath, const QString &aTitle, const QString &aURL);
    // Along the zoom steps, 25 to 500 per cent; the browser starts at 100.
    void IncZoomStep();
    void DecZoomStep();
    void ResetZoomStep();
    double ZoomPercent() const;
    // Resolves url's host with the system's resolver; OnResolvedHostAvailable follows (0 or the
    // engine's negative error number, and the addresses).
    void ResolveHost(const QString &url);

    // Proxy and custom header (kept by TProxyHandler). The proxy settings are recorded, and applied
    // by UpdatePreferences; the header is sent from the next request on.
    TProxySettings proxySettings() const;
    void setProxySettings(const TProxySettings &settings);
    TCustomHeader customHeader() const;
    void setCustomHeader(const TCustomHeader &header);
    // Why a header cannot be sent (naming the part at fault), or empty when it can.
    static QString CustomHeaderProblem(const QString &name, const QString &value);
    // Invalid: a recorded field cannot be used (ProxySwitches::problem names it); nothing applied.
    enum class TProxyUpdate { Applied, NeedsRestart, Invalid };
    // Applies the preferences to the browsers. A proxy the running engine cannot take (SOCKS4, a
    // PAC script, auto-detection, a bypass list, or leaving a proxy the engine started with) is
    // not applied: NeedsRestart, and RestartState() is what a program started anew needs.
    TProxyUpdate UpdatePreferences();
    // What a program started anew takes over: the recorded proxy's switches, a choice of the
    // system's proxy, the custom header.
    TRestartState RestartState() const;
    // Forgets recorded proxy settings that were not applied.
    void RevertProxyToInForce();
signals:
    // The proxy refused the user name and password in force; they are not sent to it again.
    void OnProxyCredentialsRefused(const QString &proxyHost);
public:

    // WebRTC kept to public interfaces (no local addresses, no UDP around the proxy): Qt WebEngine's
    // one WebRTC setting. Recorded now, applied to every browser when it is created.
    void setWebRtcRestricted(bool restricted) { m_webRtcRestricted = restricted; }
    bool webRtcRestricted() const { return m_webRtcRestricted; }

    // Preferences: writes every preference of the main browser's profile to fileName as text, one
    // "path : value" line each. Nothing for an empty name or without a browser; otherwise
    // OnPrefsAvailable follows, queued, in the order of the calls.
    void SavePreferences(const QString &fileName);

    // Frames and developer tools, through the main browser's DevTools page.
    // Frame data of the main browser's page, every frame (nested, named, unnamed, cross-origin), main
    // frame first, then document order. done runs later on the UI thread exactly once; ok false (and
    // an empty list) while there is no browser, on a channel failure or a timeout. Ids: the engine's
    // frame token's first 64 bits read as a signed integer; names empty for unnamed frames.
    void GetFrameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done);
    void GetFrameNames(std::function<void(bool ok, const QStringList &names)> done);
    // Opens the developer tools docked in host, inspecting the element at inspectAt (main view
    // coordinates) when given; nothing if already open or no browser.
    void ShowDevTools(std::optional<QPoint> inspectAt, TBrowserHost *host);
    // Detaches the developer tools from host and closes them.
    void CloseDevTools(TBrowserHost *host);

    // When a page's renderer ends, and what pages ask to be allowed.
    // The widget showing that browser's page: inside the main browser's host, or a pop-up's window.
    QWidget *BrowserWidget(int browserId) const;
    // Loads that browser's page again; after its renderer ended, a new one shows it.
    void ReloadBrowser(int browserId);
    // The answer to OnPermissionRequest; the page learns it at once. Nothing for a request that is
    // no longer waiting.
    void ContinuePermission(int requestId, bool allow);
    // The question waiting longest for its answer, of every browser; none while no page waits.
    // The questions are kept here alone, from OnPermissionRequest until they are answered or
    // OnPermissionRequestCanceled.
    std::optional<TPermissionRequest> NextPermissionRequest() const;

    // Context menu, page script, page text, snapshots and printing.
    // Runs code in the main frame of that browser (main or pop-up); nothing without it. Qt runs
    // scripts without a source address, so scriptUrl and startLine only label the call.
    void ExecuteJavaScript(int browserId, const QString &code, const QString &scriptUrl, int startLine);
    // The main browser's HTML source, or its displayed text, raised later as OnTextResultAvailable.
    void RetrieveHTML();
    void RetrieveText();
    // What the main browser's view shows; false without a browser or when nothing could be taken.
    bool TakeSnapshot(QImage &bitmap);

    // A right-click: the engine's own menu is in model; the handler may append to it.
    using ContextMenuHandler = TOwnedHandler<int, const TContextMenuParams &, TMenuModel &>;
    void setContextMenuHandler(QObject *owner, ContextMenuHandler::Function handler)
    {
        m_contextMenuHandler.set(owner, std::move(handler));
    }
    template <typename Owner>
    void setContextMenuHandler(Owner *owner, void (Owner::*handler)(int, const TContextMenuParams &, TMenuModel &))
    {
        m_contextMenuHandler.set(owner, handler);
    }
signals:
    void OnTextResultAvailable(const QString &aText);

public:
    // A download is about to start: the handler must call callback.Continue() before returning,
    // or it does not start.
    using BeforeDownloadHandler =
        TOwnedHandler<int, const TDownloadItem &, const QString &, TBeforeDownloadCallback &>;
    void setBeforeDownloadHandler(QObject *owner, BeforeDownloadHandler::Function handler);
    template <typename Owner>
    void setBeforeDownloadHandler(Owner *owner, void (Owner::*handler)(int, const TDownloadItem &, const QString &,
                                                                        TBeforeDownloadCallback &))
    {
        setBeforeDownloadHandler(owner, BeforeDownloadHandler::bind(owner, handler));
    }
    // A key the page of a browser (main or pop-up) did not consume; Result true swallows it.
    using KeyEventHandler = TOwnedHandler<int, const QKeyEvent &, bool &>;
    void setKeyEventHandler(QObject *owner, KeyEventHandler::Function handler)
    {
        m_keyEventHandler.set(owner, std::move(handler));
    }

signals:
    void OnAfterCreated(int browserId);
    void OnLoadingStateChange(int browserId, bool isLoading, bool canGoBack, bool canGoForward);
    void OnStatusMessage(int browserId, const QString &value);
    // Whenever what a download shows changes; one that the engine resumes goes on under its first path.
    void OnDownloadUpdated(int browserId, const TDownloadItem &item);
    void OnFullScreenModeChange(int browserId, bool fullscreen);
    void OnPdfPrintFinished(bool aResultOK);
    void OnResolvedHostAvailable(int result, const QStringList &resolvedIps);
    // Preferences: the end of SavePreferences; ok false when nothing could be written.
    void OnPrefsAvailable(bool ok);

    // Each response for a request of a browser's main frame (the document and every sub-resource it
    // loads); responses of sub-frames are not raised. Until the engine's protocol channel is up, the
    // main frame's document as the public load events report it (URL, HTTP status, MIME type).
    void OnResourceResponse(int browserId, const TResourceResponse &response);
    // The renderer of that browser's page ended; the page shows nothing until it loads again.
    void OnRenderProcessTerminated(int browserId, TRenderProcessEnd status, int exitCode);
    // A page of that browser asks for permission; the page waits until ContinuePermission(requestId).
    // origin is the asking site's scheme, host and port.
    void OnPermissionRequest(int browserId, int requestId, const QUrl &origin, TPermission permission);
    // The page no longer waits for that answer (it went away, or its browser closed).
    void OnPermissionRequestCanceled(int requestId);

    // A browser's (main or pop-up) main-frame load failed: the site could not be reached, the
    // connection broke, its certificate was refused, or the stall guard stopped it (ERR_TIMED_OUT).
    // errorCode is the engine's network error (TNetError.h), errorText its name as the engine
    // gives it. The browser shows the engine's error page, or the program's message where the
    // engine shows none. A load the user or a newer load stopped is no failure.
    void OnLoadError(int browserId, int errorCode, const QString &errorText, const QString &failedUrl);

private:
    friend class TWebBrowserProbe;

    TBrowser *initializedMain() const;
    bool createMain(TBrowserHost *parent);

    // Answered through a reference; every browser asks them.
    ContextMenuHandler m_contextMenuHandler;
    KeyEventHandler m_keyEventHandler;
    bool m_webRtcRestricted = false;

    TBrowserList *m_browsers;
    TProxyHandler *m_proxy;
    TPageTools *m_tools;
    TDownloads *m_downloads;
    TPreferenceSaver *m_preferences;
};
