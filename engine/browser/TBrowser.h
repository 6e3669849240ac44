#pragma once
// Inside the engine layer only: one browser, the main one or a pop-up. It owns what the user sees
// of it and what its page waits on:
// - its page, its view and, for a pop-up, the top-level window the view lives in;
// - its one load handler (TBrowserLoad: loading state, stall guard, failed loads, responses);
// - the keys its page did not consume, and its right-click menu, both answered by its owner's
//   questions;
// - the permission questions its page waits on (TPagePermissions);
// - for the main browser, the developer tools (TDevToolsHost), which pop-ups are reached through.
// What happens to it goes out as plain signals; TBrowserList raises them again with the browser's id.
// UI thread.

#include "engine/base/TPermission.h"
#include "engine/base/TRenderProcessEnd.h"
#include "engine/base/TResourceResponse.h"
#include "engine/browser/TContextMenu.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QWebEngineProfile;
class QImage;
class QWebEnginePage;
class TBrowserLoad;
class TBrowserHost;
class TDevToolsHost;
class TPagePermissions;

class TBrowser : public QObject
{
    Q_OBJECT
public:
    using PopupFactory = std::function<QWebEnginePage *()>;
    // What its page asks its owner, answered inside the engine's call.
    struct Questions {
        std::function<void(const TContextMenuParams &params, TMenuModel &model)> fillMenu; // a right-click
        std::function<void(const QKeyEvent &key, bool &swallow)> unconsumedKey;          // a key the page left
        PopupFactory popup; // the page of a new pop-up, for a window the page opens
    };
    // A pop-up gets a window of its own (shown once the caller has set it up); the main browser's
    // view goes where setHost puts it.
    TBrowser(int id, bool popup, QWebEngineProfile *profile, Questions questions, QObject *parent);
    ~TBrowser() override;

    int id() const { return m_id; }
    bool isPopup() const { return m_popup; }
    QWebEnginePage *page() const { return m_page; }
    QWebEngineView *view() const { return m_view; }
    QWidget *window() const { return m_window; }
    TBrowserLoad *loadHandler() const { return m_load; }
    // Puts the main browser's view in host, once; its page may have been loading before.
    void setHost(TBrowserHost *host);

    // The settings TWebBrowser applies to every browser.
    void applyPreferences(bool restrictWebRtc);
    // The engine's print dialog, then the page printed at PrintResolution; later, never inside the call.
    void printLater();
    static constexpr int PrintResolution = 300; // dots per inch
    // Closes the view's own pop-ups (an open <select> list), which would stay at the old place.
    void closeViewPopups();
    // What the view shows, from the page's compositor: just after a menu or a dialog over the view
    // has closed, the view's own copy may be blank for a moment (seen under load). The view's copy
    // where the protocol channel cannot answer. done runs later, once, while the browser lives.
    void snapshot(std::function<void(bool ok, const QImage &bitmap)> done);
    // The main frame's HTML source, or its displayed text; textRetrieved follows unless the page
    // goes first.
    void retrieveText(bool html);

    // The developer tools of the main browser, made once its first page has loaded or when
    // something needs them earlier.
    TDevToolsHost *devTools() const { return m_devTools; }
    TDevToolsHost *ensureDevTools();
    // The main browser's DevTools, through which a pop-up's responses are reported.
    void useDevTools(TDevToolsHost *host);

    // The answer to a permission question; false when none of this browser's has that id.
    bool continuePermission(int requestId, bool allow);
    // The question of this browser's page waiting longest; none while it waits on none.
    std::optional<TPermissionRequest> oldestPermissionRequest() const;

    // Goes: the developer tools, the view, the window and the page, in that order; the questions
    // its page waited on are canceled. Nothing is reported after it.
    void release();

signals:
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void statusMessage(const QString &value);
    void fullScreenModeChanged(bool fullscreen);
    void resourceResponse(const TResourceResponse &response);
    void loadError(int errorCode, const QString &errorText, const QString &failedUrl);
    void renderProcessTerminated(TRenderProcessEnd status, int exitCode);
    void permissionRequest(int requestId, const QUrl &origin, TPermission permission);
    void permissionRequestCanceled(int requestId);
    void devToolsCreated(TDevToolsHost *host);
    void textRetrieved(const QString &text);
    // A pop-up's window closed (by the user or its page).
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectPage();
    void setUpPopupWindow();
    void listenForKeys();
    void showContextMenu(QContextMenuEvent *event);
    void print();
    // A print asked for is over: refused, or printed. A close the page asked for meanwhile follows.
    void printDone();

    int m_id;
    bool m_popup;
    Questions m_questions;
    QWebEnginePage *m_page = nullptr;
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_window;       // a pop-up's own top-level window
    QPointer<QWidget> m_keyReceiver;  // where the engine sends the keys its page did not consume
    TBrowserLoad *m_load = nullptr;
    TDevToolsHost *m_devTools = nullptr;
    TPagePermissions *m_permissions = nullptr;
    bool m_released = false;
    int m_printsPending = 0;        // print dialogs asked for and not yet answered
    bool m_closeAfterPrint = false; // the page asked to close while one was
};
