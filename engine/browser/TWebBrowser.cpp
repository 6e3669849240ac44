#include "engine/browser/TWebBrowser.h"

#include "engine/browser/TBrowser.h"
#include "engine/browser/TBrowserList.h"
#include "engine/browser/TBrowserLoad.h"
#include "engine/process/TEngine.h"
#include "engine/devtools/TDevToolsHost.h"
#include "engine/downloads/TDownloads.h"
#include "engine/browser/TPageTools.h"
#include "engine/preferences/TPreferenceSaver.h"
#include "engine/network/TProxyHandler.h"
#include "engine/network/TSiteLogin.h"
#include "engine/notifications/TDesktopNotifications.h"
#include "engine/notifications/TPageNotifications.h"

#include <QPointer>
#include <QWebEngineView>

#include <utility>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

static_assert(TWebBrowser::PrintResolution == TBrowser::PrintResolution);

TWebBrowser::TWebBrowser(TEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine),
      m_browsers(new TBrowserList(engine, this)),
      m_proxy(new TProxyHandler(this)), m_siteLogin(new TSiteLogin(this)), m_tools(new TPageTools(this)),
      m_downloads(new TDownloads(this)), m_preferences(new TPreferenceSaver(this)),
      m_desktopNotifications(new TDesktopNotifications(this)),
      m_pageNotifications(new TPageNotifications(m_desktopNotifications, this))
{
    connect(m_pageNotifications, &TPageNotifications::clicked, this, &TWebBrowser::raiseWindowOf);
    connect(m_browsers, &TBrowserList::pageAdded, m_proxy, &TProxyHandler::connectPage);
    connect(m_browsers, &TBrowserList::mainChanged, m_downloads, &TDownloads::setBrowserId);
    connect(m_browsers, &TBrowserList::browserCreated, this, &TWebBrowser::browserCreated);
    connect(m_browsers, &TBrowserList::loadingStateChanged, this, &TWebBrowser::loadingStateChanged);
    connect(m_browsers, &TBrowserList::statusMessage, this, &TWebBrowser::statusMessage);
    connect(m_browsers, &TBrowserList::fullScreenModeChanged, this, &TWebBrowser::fullScreenModeChanged);
    connect(m_browsers, &TBrowserList::responseReceived, this, &TWebBrowser::responseReceived);
    connect(m_browsers, &TBrowserList::loadFailed, this, &TWebBrowser::loadFailed);
    connect(m_browsers, &TBrowserList::renderProcessTerminated, this, &TWebBrowser::renderProcessTerminated);
    connect(m_browsers, &TBrowserList::permissionRequested, this, &TWebBrowser::permissionRequested);
    connect(m_browsers, &TBrowserList::permissionRequestCanceled, this, &TWebBrowser::permissionRequestCanceled);
    connect(m_browsers, &TBrowserList::textRetrieved, this, &TWebBrowser::textRetrieved);
    connect(m_proxy, &TProxyHandler::loadReleased, this, &TWebBrowser::load);
    connect(m_proxy, &TProxyHandler::credentialsRefused, this, &TWebBrowser::proxyCredentialsRefused);
    connect(m_proxy, &TProxyHandler::documentRequested, this, &TWebBrowser::documentRequested);
    m_proxy->setSiteQuestions([this](QWebEnginePage *page, const QUrl &requestUrl, QAuthenticator *answer) {
        // A page of no browser (the proxy's throwaway loads) has nobody to ask.
        int browserId = 0;
        for (const TBrowser *browser : m_browsers->all())
            if (browser->page() == page)
                browserId = browser->id();
        m_siteLogin->ask(browserId ? page : nullptr, browserId, requestUrl, answer);
    });
    connect(m_siteLogin, &TSiteLogin::withdrawn, this, &TWebBrowser::siteLoginWithdrawn);
    connect(m_tools, &TPageTools::pdfPrinted, this, &TWebBrowser::pdfPrinted);
    connect(m_tools, &TPageTools::hostResolved, this, &TWebBrowser::hostResolved);
    connect(m_downloads, &TDownloads::updated, this, &TWebBrowser::downloadUpdated);
    connect(m_preferences, &TPreferenceSaver::saved, this, &TWebBrowser::preferencesSaved);
}

TWebBrowser::~TWebBrowser()
{
    closeBrowsers();
    // Takes its notifications off the desktop, which it needs for that.
    delete std::exchange(m_pageNotifications, nullptr);
}

bool TWebBrowser::startBrowser(const QString &url)
{
    if (!createMain())
        return false;
    if (!m_proxy->holdLoad(url))
        m_browsers->mainBrowser()->page()->load(QUrl(url));
    return true;
}

bool TWebBrowser::hostBrowser(TBrowserHost *host)
{
    if (!m_browsers->hostMain(host))
        return false;
    // What the page said before the window listened: its document's response, then its loading.
    TBrowserLoad *load = m_browsers->mainBrowser()->loadHandler();
    load->emitLastResponse();
    load->emitLoadingState();
    return true;
}

bool TWebBrowser::createMain()
{
    if (!m_engine.isStarted() || !m_engine.profile() || !m_browsers->canCreateMain())
        return false;
    m_downloads->watch(m_engine.profile());
    m_pageNotifications->present(m_engine.profile());
    const TCarriedOver carried = m_engine.carriedOver();
    m_proxy->setUp(m_engine.profile(), m_engine.startProxy(), {carried.headerName, carried.headerValue});
    m_browsers->createMain();
    return true;
}

void TWebBrowser::raiseWindowOf(const QUrl &origin)
{
    const QList<TBrowser *> &browsers = m_browsers->all();
    for (auto browser = browsers.crbegin(); browser != browsers.crend(); ++browser) {
        const QUrl url = (*browser)->page()->url();
        if (url.scheme() != origin.scheme() || url.host() != origin.host() || url.port() != origin.port())
            continue;
        QWidget *window = (*browser)->view() ? (*browser)->view()->window() : nullptr;
        if (!window)
            return;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
        return;
    }
}

bool TWebBrowser::isInitialized() const { return initializedMain(); }
void TWebBrowser::closeBrowsers() { m_browsers->closeAll(); }
int TWebBrowser::browserCount() const { return m_browsers->count(); }
bool TWebBrowser::isMainBrowser(int browserId) const { return m_browsers->isMain(browserId); }
TBrowser *TWebBrowser::initializedMain() const { return m_browsers->initializedMain(); }

void TWebBrowser::load(const QString &url)
{
    if (TBrowser *main = initializedMain(); main && !m_proxy->holdLoad(url))
        main->page()->load(QUrl(url)); // as given: "file:///" + a path stays what it is
}

void TWebBrowser::back() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Back); }
void TWebBrowser::forward() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Forward); }
void TWebBrowser::reload() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Reload); }
void TWebBrowser::stop() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Stop); }
void TWebBrowser::notifyMoveOrResizeStarted() { if (TBrowser *main = initializedMain()) main->closeViewPopups(); }

void TWebBrowser::exitFullScreen()
{
    if (TBrowser *browser = m_browsers->fullScreen())
        browser->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

// Tools.

void TWebBrowser::print() { if (TBrowser *main = initializedMain()) main->printLater(); }

void TWebBrowser::printToPdf(const QString &filePath)
{
    if (TBrowser *main = initializedMain(); main && !filePath.isEmpty())
        m_tools->printToPdf(main->page(), filePath);
}

void TWebBrowser::zoomIn() { if (TBrowser *main = initializedMain()) m_tools->stepZoom(main->page(), 1); }
void TWebBrowser::zoomOut() { if (TBrowser *main = initializedMain()) m_tools->stepZoom(main->page(), -1); }
void TWebBrowser::resetZoom() { if (TBrowser *main = initializedMain()) m_tools->resetZoom(main->page()); }
void TWebBrowser::resolveHost(const QString &url) { m_tools->resolveHost(url); }

void TWebBrowser::runCommand(int browserId, TBrowserCommand command)
{
    TBrowser *browser = browserId == MainBrowser ? initializedMain() : m_browsers->byId(browserId);
    if (!browser)
        return;
    QWebEnginePage *page = browser->page();
    // The main browser's zoom step is the tools menu's; a pop-up has no step of its own.
    const bool main = m_browsers->isMain(browser->id());
    switch (command) {
    case TBrowserCommand::Back:
        page->triggerAction(QWebEnginePage::Back);
        break;
    case TBrowserCommand::Forward:
        page->triggerAction(QWebEnginePage::Forward);
        break;
    case TBrowserCommand::Reload:
        page->triggerAction(QWebEnginePage::Reload);
        break;
    case TBrowserCommand::ReloadBypassingCache:
        page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        break;
    case TBrowserCommand::Print:
        browser->printLater();
        break;
    case TBrowserCommand::ZoomIn:
        main ? m_tools->stepZoom(page, 1) : m_tools->stepZoomFromFactor(page, 1);
        break;
    case TBrowserCommand::ZoomOut:
        main ? m_tools->stepZoom(page, -1) : m_tools->stepZoomFromFactor(page, -1);
        break;
    case TBrowserCommand::ResetZoom:
        main ? m_tools->resetZoom(page) : m_tools->stepZoomFromFactor(page, 0);
        break;
    }
}

void TWebBrowser::findText(const QString &text, bool backward)
{
    TBrowser *main = initializedMain();
    if (!main)
        return;
    const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    main->page()->findText(text, flags, [self = QPointer<TWebBrowser>(this)](const QWebEngineFindTextResult &result) {
        if (self)
            emit self->textFound(result.activeMatch(), result.numberOfMatches());
    });
}

void TWebBrowser::stopFinding()
{
    // The engine's stop keeps the active match selected.
    if (TBrowser *main = initializedMain())
        main->page()->findText(QString());
}

void TWebBrowser::savePreferences(const QString &fileName)
{
    if (TBrowser *main = initializedMain(); main && !fileName.isEmpty())
        m_preferences->save(fileName, main->page(), m_browsers->webRtcRestricted());
}

void TWebBrowser::setWebRtcRestricted(bool restricted)
{
    m_browsers->setWebRtcRestricted(restricted);
}

void TWebBrowser::setContextMenuHandler(QObject *owner, TContextMenuHandler::Function handler)
{
    m_browsers->contextMenuHandler().set(owner, std::move(handler));
}

void TWebBrowser::setKeyEventHandler(QObject *owner, TKeyEventHandler::Function handler)
{
    m_browsers->keyEventHandler().set(owner, std::move(handler));
}

void TWebBrowser::setBeforeDownloadHandler(QObject *owner, TDownloads::BeforeDownloadHandler::Function handler)
{
    m_downloads->handler().set(owner, std::move(handler));
}

void TWebBrowser::setSiteLoginHandler(QObject *owner, TSiteLogin::SiteLoginHandler::Function handler)
{
    m_siteLogin->handler().set(owner, std::move(handler));
}

// Proxy and custom header, kept by TProxyHandler.

TProxySettings TWebBrowser::proxySettings() const { return m_proxy->recorded(); }
void TWebBrowser::setProxySettings(const TProxySettings &settings) { m_proxy->record(settings); }
TCustomHeader TWebBrowser::customHeader() const { return m_proxy->header(); }
void TWebBrowser::setCustomHeader(const TCustomHeader &header) { m_proxy->setHeader(header); }
void TWebBrowser::revertProxyToInForce() { m_proxy->revertToInForce(); }
TRestartState TWebBrowser::restartState() const { return m_proxy->restartState(); }

void TWebBrowser::restartProgram(std::function<void(bool ok, const QString &error)> done)
{
    m_engine.restart(restartState(), std::move(done));
}

TProxyUpdate TWebBrowser::applyPreferences()
{
    if (!isInitialized())
        return TProxyUpdate::Applied;
    m_browsers->applyPreferences();
    return m_proxy->apply();
}

// Frames and developer tools.

void TWebBrowser::frameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    TDevToolsHost::frameIdentifiers(m_browsers->mainDevTools(), this, std::move(done));
}

void TWebBrowser::frameNames(std::function<void(bool ok, const QStringList &names)> done)
{
    TDevToolsHost::frameNames(m_browsers->mainDevTools(), this, std::move(done));
}

void TWebBrowser::showDevTools(std::optional<QPoint> inspectAt, TBrowserHost *host)
{
    if (TDevToolsHost *devTools = host ? m_browsers->mainDevTools() : nullptr)
        devTools->open(host, inspectAt);
}

void TWebBrowser::closeDevTools(TBrowserHost *host)
{
    if (TBrowser *main = initializedMain(); main && main->devTools())
        main->devTools()->close(host);
}

// Faults and permissions.

QWidget *TWebBrowser::browserWidget(int browserId) const
{
    const TBrowser *browser = m_browsers->byId(browserId);
    return browser ? browser->view() : nullptr;
}

void TWebBrowser::reloadBrowser(int browserId)
{
    if (TBrowser *browser = m_browsers->byId(browserId))
        browser->page()->triggerAction(QWebEnginePage::Reload);
}

void TWebBrowser::continuePermission(int requestId, bool allow) { m_browsers->continuePermission(requestId, allow); }

std::optional<TPermissionRequest> TWebBrowser::nextPermissionRequest() const
{
    return m_browsers->nextPermissionRequest();
}

// Page script, text and snapshots.

void TWebBrowser::runJavaScript(int browserId, const QString &code)
{
    if (TBrowser *browser = m_browsers->byId(browserId))
        browser->page()->runJavaScript(code);
}

void TWebBrowser::retrieveHtml() { if (TBrowser *main = initializedMain()) main->retrieveText(true); }
void TWebBrowser::retrieveText() { if (TBrowser *main = initializedMain()) main->retrieveText(false); }

void TWebBrowser::takeSnapshot(std::function<void(bool ok, const QImage &bitmap)> done)
{
    if (TBrowser *main = initializedMain())
        main->snapshot(std::move(done));
    else
        QMetaObject::invokeMethod(this, [done] { done(false, {}); }, Qt::QueuedConnection);
}
