#pragma once
// The main window: the branded right-to-left window with its greeting panel, page shortcuts and the
// browser. Its component tree is uMainWindow.ui; this class holds the non-visual components and the
// handlers. The handlers are grouped by source file:
//   TMainWindowFrm.cpp   construction, the key router and the page's keys into it, ShowStatusText
//   Layout.cpp           placeContent, paintBackground, ResizeBitmap (centring and wallpaper), and the
//                        status bar's room
//   BrowserCreation.cpp  firstShown, browser created, window move notices
//   Shortcuts.cpp        the page shortcuts, navigation controls, loading state and status texts
//   Downloads.cpp        downloads into the Documents folder (DownloadTarget decides the path)
//   FullScreen.cpp       full screen asked for by a page, and Escape out of it
//   ContextMenu.cpp      the table of the window's commands in the page context menu (caption, when
//                        shown, what it does)
//   Commands.cpp         what those commands do: copies, m_lastResponse, the preferences file, snapshot
//   DevToolsPanel.cpp    the developer tools docked on the right, and the F12 key
//   ToolsMenu.cpp        the tools menu under ConfigBtn and F10, PDF, host names
//   Preferences.cpp      the preferences dialog behind the tools menu, proxy credentials refused
//   Faults.cpp           a page whose renderer ended, and the permissions pages ask for
//   LoadErrors.cpp       failed loads told in the status bar (LoadErrorText.cpp words them)
// Beside them: Wallpaper.h and WallpaperCheck.h (the wallpaper
// file), DownloadTarget.h (a download's path), PortText.h (the proxy port's text).
// Everything here runs on the UI thread; engine events reach it as signals of m_browser, keys through
// m_keyRouter; what must not run inside an engine event (a dialog, say) is queued on the window.

#include "engine/browser/TContextMenu.h"
#include "engine/downloads/TDownloadItem.h"
#include "ui/mainwindow/Wallpaper.h"
#include "ui_uMainWindow.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <QWidget>

class TKeyRouter;
class TWebBrowser;
class QMenu;
class TOpenDialog;
class TPreferencesFrm;
class TSaveDialog;
class TPageGonePanel;
class QMessageBox;
enum TRenderProcessEnd : int;
enum class TPermission;
struct TResourceResponse;

class TMainWindowFrm : public QWidget, private Ui::TMainWindowFrm
{
    Q_OBJECT
public:
    // browser: one from StartBrowser, whose page has been loading while the window was built; the
    // window takes it over. Without it the window makes its own once shown.
    explicit TMainWindowFrm(TWebBrowser *browser = nullptr, QWidget *parent = nullptr);
    // The main browser made and asked for the home page before any window exists.
    static TWebBrowser *StartBrowser();
    ~TMainWindowFrm() override;

    // Sets the status bar's second panel. Where the text is too wide for it, its part aElidable
    // (a path, say) is shortened in its middle rather than the text cut off at its end.
    void ShowStatusText(const QString &aText, const QString &aElidable = QString());
    // Scales Bitmap in place to NewWidth x NewHeight pixels. Any thread: the wallpaper is scaled on
    // a worker.
    static void ResizeBitmap(QImage &Bitmap, int NewWidth, int NewHeight);

    TWebBrowser *browser() const { return m_browser; }

signals:
    // The window was closed by the user or the system; the application ends its UI loop.
    void closed();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TKeyRouter *m_keyRouter = nullptr; // the program's keys; each file binds its own

    // Layout.cpp
    void placeContent();
    void paintBackground(QPainter &painter);

    // BrowserCreation.cpp
    void firstShown();
    void onAfterCreated(int browserId);
    void browserCreated();

    // Shortcuts.cpp
    void connectShortcuts();
    void goToTypedAddress();
    void onLoadingStateChange(int browserId, bool isLoading, bool canGoBack, bool canGoForward);
    void onStatusMessage(int browserId, const QString &value);

    // Downloads.cpp
    void connectDownloads();
    void onBeforeDownload(int browserId, const TDownloadItem &downloadItem, const QString &suggestedName,
                                 TBeforeDownloadCallback &callback);
    void onDownloadUpdated(int browserId, const TDownloadItem &downloadItem);

    // FullScreen.cpp
    void connectFullScreen();
    void onFullScreenModeChange(int browserId, bool fullscreen);
    void setFramed(bool framed);

    // ContextMenu.cpp, Commands.cpp: the page context menu and what its commands do
    void connectContextMenu();
    void onBeforeContextMenu(int browserId, const TContextMenuParams &params, TMenuModel &model);
    void runScript(int browserId, const char *script);
    void connectCommands();
    void onTextResultAvailable(const QString &aText);
    void onResourceResponse(int browserId, const TResourceResponse &response);
    void onPrefsAvailable(bool aResultOK);
    void showLastResponse();
    void copyFrameIds();
    void copyFrameNames();
    void savePreferences();
    void takeSnapshot();
    TSaveDialog *m_saveDialog = nullptr; // shared with the tools menu: each use sets extension and filter first
    QString m_lastResponse;                  // the last main-frame response; UI thread only
    // Whether a copy's answer still stands when it comes: no newer copy was asked for, and nothing
    // else (the user) wrote the clipboard meanwhile.
    std::function<bool()> copyStillWanted();
    int m_copyRequests = 0;
    int m_clipboardChanges = 0;

    // DevToolsPanel.cpp
    void connectDevTools();
    // The context menu's command, F12 and the tools menu: inspecting the element at inspectAt
    // (the page's coordinates) when given.
    void showDevTools(std::optional<QPoint> inspectAt = std::nullopt);
    void hideDevTools();
    void toggleDevTools();
    // ToolsMenu.cpp, Preferences.cpp: the tools menu and the preferences dialog behind it
    void connectToolsMenu();
    void showToolsMenu();
    void prepareToolsMenu();
    void openFile();
    void printToPdf();
    void onPdfPrintFinished(bool aResultOK);
    void resolveHost();
    void onResolvedHostAvailable(int result, const QStringList &resolvedIps);
    void editPreferences();
    void onProxyCredentialsRefused(const QString &proxyHost);
    QMenu *m_toolsMenu = nullptr;
    TOpenDialog *m_openDialog = nullptr;
    std::unique_ptr<TPreferencesFrm> m_preferencesDialog;

    // Faults.cpp
    void connectFaults();
    void onRenderProcessTerminated(int browserId, TRenderProcessEnd status, int exitCode);
    void onPermissionRequest(int browserId, int requestId, const QUrl &origin, TPermission permission);
    void AskPermissions();
    struct PendingPermission {
        int requestId;
        QUrl origin;
        TPermission permission;
    };
    // The user's answer in allow; false when the page withdrew the question while it showed.
    bool askPermission(const PendingPermission &request, bool &allow);
    QHash<int, QPointer<TPageGonePanel>> m_pageGonePanels; // by browser id
    QList<PendingPermission> m_permissionQueue;
    bool m_askingPermission = false;
    int m_shownPermission = 0;              // the request whose question shows
    QPointer<QMessageBox> m_permissionBox;  // that question
    // LoadErrors.cpp
    void connectLoadErrors();
    void onLoadError(int browserId, int errorCode, const QString &errorText, const QString &failedUrl);
    QString m_loadErrorText; // the failure the status bar tells of, until the next load starts

    TWebBrowser *m_browser;
    TWallpaper *m_wallpaper;
    QSet<QString> m_downloadTargets; // paths of downloads not yet ended
    bool m_shown = false;
    bool m_homeAsked; // the main browser was started with the home page
};

extern TMainWindowFrm *MainWindowFrm;
