#pragma once
// Inside the engine layer only: a browser's one handler of its page's load events. From each
// start and end of a main-frame load it keeps:
// - the loading state (with the history's back and forward);
// - the stall guard, which stops a main-frame load whose document has stopped arriving for a while
//   (the engine itself waits for ever on a response that never finishes), naming the host that
//   stopped; a page whose document has come whole is left alone, however late its images or
//   scripts; and the failed loads: the engine's error page shows them, or the program's message
//   where the engine shows none;
// - the responses: through the main browser's DevTools channel once it watches this page, and
//   until then the main frame's document as the load events report it;
// - for the main browser, the first page loaded (the blank start does not count), which is when
//   the developer tools' channel is made, so the home page never shares the machine with it.
// Certificates the engine cannot verify are refused. UI thread.

#include "engine/base/TResourceResponse.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QTimer;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class TDevToolsHost;

class TBrowserLoad : public QObject
{
    Q_OBJECT
public:
    // popup: the page is a pop-up's, reached through the main browser's DevTools (it has none of its own).
    TBrowserLoad(QWebEnginePage *page, bool popup, QObject *parent);

    // Says again where loading stands, for a listener that came late.
    void emitLoadingState();
    // Says again the last response reported, if any, for a listener that came late.
    void emitLastResponse();
    // How long a main-frame load may go without progress (30 s unless set); from the next progress on.
    void setStallTimeout(int ms) { m_stallTimeoutMs = ms; }
    // The DevTools that report this page's responses once their channel watches it.
    void useDevTools(TDevToolsHost *host);

signals:
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void resourceResponse(const TResourceResponse &response);
    // A main-frame load failed or the stall guard stopped it (TNetError.h numbers).
    void loadError(int errorCode, const QString &errorText, const QString &failedUrl);
    // The main browser's first page ended loading while there are no developer tools.
    void firstPageLoaded();
    // The stall guard looked at a load that had gone quiet: stopped is true when it stopped it, false
    // when the page's document had come whole, and the guard let the load go on unwatched.
    void stallChecked(bool stopped);

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void loadStarted();
    // The responses' part of a load's end.
    void responsesAtEnd(const QWebEngineLoadingInfo &info);
    // The stall guard's and the failures' part of a load's end.
    void failuresAtEnd(const QWebEngineLoadingInfo &info);
    void stalled();
    void documentChecked(int load, const QVariant &state);
    void stop(const QUrl &stalled);
    void report(const TResourceResponse &response);
    void progress();
    bool channelWatches() const;

    QWebEnginePage *m_page;
    bool m_popup;
    bool m_loading = false;
    QPointer<TDevToolsHost> m_devTools;
    bool m_loadFromEvents = false;   // the current load began before the channel watched the page
    QTimer *m_guard;
    int m_stallTimeoutMs = 30000;
    QUrl m_stalled;                  // the load the guard stopped, until the engine says it stopped
    QUrl m_documentUrl;              // where the current load's document is asked for, redirects followed
    int m_load = 0;                  // main-frame loads started, so a late answer finds its own
    bool m_asking = false;           // the guard asked the page how far its document has come
    bool m_rendererGone = false;     // the current load's renderer died; the page-gone panel says why
    std::optional<TResourceResponse> m_lastResponse;
};
