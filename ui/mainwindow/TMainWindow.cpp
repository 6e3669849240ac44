#include "ui/mainwindow/TMainWindow.h"

#include "ui/widgets/TAccessibility.h"
#include "ui/widgets/TAlignLayout.h"
#include "ui/widgets/TKeyRouter.h"
#include "ui/widgets/TStyleManager.h"
#include "ui/mainwindow/TDevToolsDock.h"
#include "engine/notifications/TDesktopNotifications.h"
#include "ui/mainwindow/TDownloadStatus.h"
#include "ui/mainwindow/TPageCommands.h"
#include "ui/mainwindow/TPageGoneReports.h"
#include "ui/mainwindow/TPermissionQuestions.h"
#include "ui/mainwindow/TSiteLoginQuestions.h"
#include "ui/mainwindow/TPreferencesFlow.h"
#include "ui/mainwindow/TStatusReports.h"
#include "ui/widgets/ErrorDisplay.h"
#include "ui/mainwindow/TToolsMenu.h"
#include "engine/browser/TWebBrowser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

TMainWindow::TMainWindow(TWebBrowser *browser, QWidget *parent)
    : QWidget(parent), m_browser(browser),
      m_wallpaper(new TWallpaper(QStringLiteral("wallpaper.bmp"), {TWallpaper::installedFolder()}, this))
{
    m_browser->setParent(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    TAccessibility::install(); // before anything asks for the window's interface
    TStyleManager::setWindowSheet(this, QStringLiteral(":/windows/TMainWindow.qss"));
    setupUi(this);
    TAlignLayout::install(this);
    // The main panel ends above the status bar whenever it shows (Layout.cpp).
    StatusBar->installEventFilter(this);

    // Decoded off the UI thread: the picture arrives after the paint that asked for it. The
    // decoding for the size the window has when maximized starts now, so the first paint usually
    // finds it ready rather than painting the whole window twice.
    connect(m_wallpaper, &TWallpaper::pictureChanged, this, qOverload<>(&QWidget::update));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_wallpaper->prefetch(screen->availableGeometry().size());

    connect(m_browser, &TWebBrowser::browserCreated, this, &TMainWindow::mainBrowserHosted);
    // The program's keys: from the application's delivery and, after the page, from the page.
    m_keyRouter = new TKeyRouter(this);
    m_browser->setKeyEventHandler(this, [this](int browserId, const QKeyEvent &key, bool &result) {
        result = m_keyRouter->fromPage(key, browserId);
    });
    connectShortcuts();
    bindPageKeys();
    m_status = new TStatusReports(m_browser, StatusBar, this);
    new TDownloadStatus(m_browser, m_status, this);
    connectFullScreen();
    auto *devTools = new TDevToolsDock(m_browser, DevTools, m_keyRouter, this);
    auto *commands = new TPageCommands(m_browser, devTools, this);
    auto *preferences = new TPreferencesFlow(m_browser, this);
    new TToolsMenu(m_browser, {devTools, preferences, commands->saveDialog(), m_keyRouter}, ConfigBtn, ConfigPnl,
                   this);
    new TPageGoneReports(m_browser, m_status, this);
    new TPermissionQuestions(m_browser, this);
    new TSiteLoginQuestions(m_browser, this);
    // Said once, never per notification; the pages and the downloads go on without them.
    connect(m_browser->desktopNotifications(), &TDesktopNotifications::serviceMissing, this, [] {
        ErrorDisplay::showMessage(
            tr("Notifications cannot be shown: no notification service runs on this desktop."));
    }, Qt::QueuedConnection);
    // The browser goes in as the window is built: the window's native surface is then made for the
    // view from the start, as the window shows.
    m_browser->hostBrowser(BrowserHost);
}

TMainWindow::~TMainWindow()
{
    // Browsers go before the window's controls and before the engine shuts down.
    m_browser->closeBrowsers();
}

bool TMainWindow::event(QEvent *event)
{
    // Qt re-creates the native window once the browser's composited view appears in it; the new
    // one must keep the state the old one had (maximized at start).
    if (event->type() == QEvent::WinIdChange && windowHandle() && isVisible())
        windowHandle()->setWindowStates(windowState());
    return QWidget::event(event);
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
