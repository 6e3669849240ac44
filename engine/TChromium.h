#pragma once
// The browser component: the one place that knows Qt WebEngine. The window sees operations (which
// act on the main browser, the first one created, and do nothing until it exists) and events
// (signals named after the engine's events, carrying the id of the browser that raised them: the
// main browser or a pop-up). Every signal is emitted on the UI thread; handlers connected with
// direct connections run inside the engine's callback, so they must not open dialogs (post instead).

#include "engine/TDownloadItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWidget;
class TCEFWindowParent;

enum TCefWebRTCHandlingPolicy {
    hpDefault,
    hpDefaultPublicAndPrivateInterfaces,
    hpDefaultPublicInterfaceOnly,
    hpDisableNonProxiedUDP,
};

enum TCefState { STATE_DEFAULT, STATE_ENABLED, STATE_DISABLED };

class TChromium : public QObject
{
    Q_OBJECT
public:
    explicit TChromium(QObject *parent = nullptr);
    ~TChromium() override;

    // Starts creating the main browser inside parent; false (and nothing done) while the engine is
    // not ready, or when a browser exists or is being created. OnAfterCreated follows.
    bool CreateBrowser(TCEFWindowParent *parent);
    // True once the main browser exists and is not closing.
    bool Initialized() const;
    // Closes every browser (main and pop-ups) and releases them; the engine may shut down after.
    void CloseBrowser();
    int BrowserCount() const { return int(m_browsers.size()); }
    bool IsMainBrowser(int browserId) const { return browserId == m_mainId && m_mainId != 0; }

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

    // Tools (TChromiumTools.cpp), on the main browser; nothing until it exists.
    // The main frame's address; empty without a browser.
    QString DocumentURL() const;
    // A PDF of the page (A4, portrait, no backgrounds, no header or footer); OnPdfPrintFinished follows.
    void PrintToPDF(const QString &aFilePath, const QString &aTitle, const QString &aURL);
    // Along the zoom steps, 25 to 500 per cent; the browser starts at 100.
    void IncZoomStep();
    void DecZoomStep();
    void ResetZoomStep();
    double ZoomPercent() const;
    // Resolves url's host with the system's resolver; OnResolvedHostAvailable follows (0 or the
    // engine's negative error number, and the addresses).
    void ResolveHost(const QString &url);

    // Recorded now, applied to every browser when it is created.
    void setWebRTCIPHandlingPolicy(TCefWebRTCHandlingPolicy policy) { m_webrtcPolicy = policy; }
    void setWebRTCMultipleRoutes(TCefState state) { m_webrtcMultipleRoutes = state; }
    void setWebRTCNonproxiedUDP(TCefState state) { m_webrtcNonproxiedUdp = state; }
    TCefWebRTCHandlingPolicy WebRTCIPHandlingPolicy() const { return m_webrtcPolicy; }
    TCefState WebRTCMultipleRoutes() const { return m_webrtcMultipleRoutes; }
    TCefState WebRTCNonproxiedUDP() const { return m_webrtcNonproxiedUdp; }

signals:
    void OnAfterCreated(int browserId);
    void OnLoadingStateChange(int browserId, bool isLoading, bool canGoBack, bool canGoForward);
    void OnStatusMessage(int browserId, const QString &value);
    // The handler must call callback.Continue() before returning, or the download does not start.
    void OnBeforeDownload(int browserId, const TDownloadItem &item, const QString &suggestedName,
                          TBeforeDownloadCallback &callback);
    void OnDownloadUpdated(int browserId, const TDownloadItem &item);
    void OnFullScreenModeChange(int browserId, bool fullscreen);
    void OnPdfPrintFinished(bool aResultOK);
    void OnResolvedHostAvailable(int result, const QStringList &resolvedIps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Browser;
    friend class TBrowserPage;
    friend class TChromiumProbe;

    Browser *addBrowser(QWidget *hostOrNull);
    QWebEnginePage *createPopup();
    void applyPreferences(QWebEnginePage *page) const;
    void connectPage(Browser *browser);
    void releaseBrowser(Browser *browser);
    void releaseBrowserById(int id);
    Browser *browserById(int id) const;
    Browser *mainBrowser() const;
    void emitLoadingState(Browser *browser);
    void triggerOnMainBrowser(int webAction);
    void handleDownloadRequest(QWebEngineDownloadRequest *download);
    void setZoomStep(int step);

    QList<Browser *> m_browsers;
    int m_mainId = 0;
    int m_nextId = 1;
    bool m_mainCreated = false;
    bool m_creating = false;
    int m_fullScreenId = 0; // the browser whose page is in full screen
    int m_zoomStep = 6;     // 100 %
    TCefWebRTCHandlingPolicy m_webrtcPolicy = hpDefault;
    TCefState m_webrtcMultipleRoutes = STATE_DEFAULT;
    TCefState m_webrtcNonproxiedUdp = STATE_DEFAULT;
};
