#pragma once
// The main window: the branded right-to-left window with its greeting panel, page shortcuts and the
// browser. Its component tree is TMainWindow.ui; this class keeps those widgets, places and paints
// them (Layout.cpp), starts the browser and takes it in (BrowserCreation.cpp), drives the shortcuts and navigation
// controls (Shortcuts.cpp) and full screen (FullScreen.cpp), and wires together the parts it owns,
// one concern each:
//   TStatusReports        the status bar's texts: the page's, failed loads (LoadErrors.h words them)
//   TDownloadStatus       downloads into the Documents folder and their progress
//   TDevToolsDock         the developer tools docked on the right, and F12
//   TPageCommands         the page context menu's commands and what they do
//   TPreferencesFlow      the preferences dialog, restart, proxy credentials refused
//   TToolsMenu            the tools menu under ConfigBtn and F10
//   TPermissionQuestions  what pages ask to be allowed
//   TSiteLoginQuestions   a site's user name and password (the one box shown inside an engine
//                         call: the engine takes that answer only there)
//   TPageGoneReports      a page whose renderer ended
//   TFindBar              finding text in the page (Ctrl+F; PageKeys.cpp binds the page's keys)
// Beside them: Wallpaper.h and WallpaperCheck.h (the wallpaper file). Everything here runs on the UI thread; engine events reach the window and its parts as
// signals of m_browser, keys through m_keyRouter; what must not run inside an engine event (a
// dialog, say) is queued.

#include "ui/mainwindow/Wallpaper.h"
#include "ui_TMainWindow.h"

#include <QWidget>

class TKeyRouter;
class TStatusReports;
class TEngine;
class TWebBrowser;

class TMainWindow : public QWidget, private Ui::TMainWindow
{
    Q_OBJECT
public:
    // The window takes browser over, one from startBrowser whose page has been loading while the
    // window was built, and puts its view in place.
    explicit TMainWindow(TWebBrowser *browser, QWidget *parent = nullptr);
    // The main browser made and asked for the home page before any window exists (the program
    // starts through Startup::startMainWindow).
    static TWebBrowser *startBrowser(TEngine &engine);
    ~TMainWindow() override;

    TWebBrowser *browser() const { return m_browser; }

signals:
    // The window was closed by the user or the system; the application ends its UI loop.
    void closed();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Layout.cpp
    void placeContent();
    // BrowserCreation.cpp
    void mainBrowserHosted(int browserId);
    void enableBrowsing();
    // Shortcuts.cpp
    void connectShortcuts();
    void showLoadingState(int browserId, bool isLoading, bool canGoBack, bool canGoForward);
    // PageKeys.cpp
    void bindPageKeys();
    // FullScreen.cpp
    void connectFullScreen();
    void followPageFullScreen(int browserId, bool fullscreen);
    void setFramed(bool framed);

    TWebBrowser *m_browser;
    TWallpaper *m_wallpaper;
    TKeyRouter *m_keyRouter = nullptr; // the program's keys; each part binds its own
    TStatusReports *m_status = nullptr;
};
