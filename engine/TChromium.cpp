#include "engine/TChromium.h"

#include "engine/HeapTrim.h"
#include "engine/TBrowser.h"
#include "engine/TBrowserLoad.h"
#include "engine/TCEFWindowParent.h"
#include "engine/TCefApplication.h"
#include "engine/TDevToolsChannel.h"
#include "engine/TDevToolsHost.h"
#include "engine/TDownloads.h"
#include "engine/TPageTools.h"
#include "engine/TPreferenceSaver.h"
#include "engine/TProxyHandler.h"

#include <QImage>
#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace {

using Frames = QList<TDevToolsChannel::Frame>;

// The frames through the main browser's channel; without one, the failure comes later all the same.
void queryFrames(QObject *context, TBrowser *main, std::function<void(bool ok, const Frames &frames)> done)
{
    if (TDevToolsHost *devTools = main ? main->ensureDevTools() : nullptr)
        devTools->channel()->frames(std::move(done));
    else
        QMetaObject::invokeMethod(context, [done] { done(false, {}); }, Qt::QueuedConnection);
}

} // namespace

TChromium::TChromium(QObject *parent)
    : QObject(parent), m_proxy(new TProxyHandler(this)), m_tools(new TPageTools(this)),
      m_downloads(new TDownloads(this)), m_preferences(new TPreferenceSaver(this))
{
    connect(m_proxy, &TProxyHandler::loadReleased, this, &TChromium::LoadURL);
    connect(m_proxy, &TProxyHandler::credentialsRefused, this, &TChromium::OnProxyCredentialsRefused);
    connect(m_tools, &TPageTools::pdfPrinted, this, &TChromium::OnPdfPrintFinished);
    connect(m_tools, &TPageTools::hostResolved, this, &TChromium::OnResolvedHostAvailable);
    connect(m_downloads, &TDownloads::updated, this, &TChromium::OnDownloadUpdated);
    connect(m_preferences, &TPreferenceSaver::saved, this, &TChromium::OnPrefsAvailable);
}

TChromium::~TChromium()
{
    CloseBrowser();
}

bool TChromium::CreateBrowser(TCEFWindowParent *parent)
{
    if (!EngineApp || !EngineApp->GlobalContextInitialized() || !EngineApp->Profile() || !parent)
        return false;
    if (m_creating || m_mainId != 0)
        return false;
    m_downloads->watch(EngineApp->Profile());
    m_proxy->setUp();
    m_creating = true;
    TBrowser *browser = addBrowser(parent);
    m_mainId = browser->id();
    m_downloads->setBrowserId(m_mainId);
    // The page shows the engine's initial empty document (about:blank) without navigating there:
    // a navigation costs a renderer round trip that the home page's navigation then cancels or
    // follows (leaving a blank page behind the home page in the history). Asking for the history
    // makes the engine create the page and its view now, while the window is not yet mapped on
    // its first show: Qt fits the window's surface to the view before it appears rather than
    // re-creating the window on screen, and the renderer starts while the window is shown.
    browser->page()->history()->count();
    // The engine reports creation after the call returns, as it does for every browser.
    QMetaObject::invokeMethod(this, [this, id = browser->id()] {
        m_creating = false;
        if (m_mainId != id)
            return;
        m_mainCreated = true;
        emit OnAfterCreated(id);
    }, Qt::QueuedConnection);
    return true;
}

bool TChromium::Initialized() const
{
    return m_mainCreated && mainBrowser();
}

void TChromium::CloseBrowser()
{
    const QList<TBrowser *> browsers = m_browsers;
    for (TBrowser *browser : browsers)
        releaseBrowser(browser);
}

template <typename... Args>
void TChromium::forward(TBrowser *browser, void (TBrowser::*event)(Args...), void (TChromium::*signal)(int, Args...))
{
    connect(browser, event, this, [this, signal, id = browser->id()](Args... args) { emit(this->*signal)(id, args...); });
}

TBrowser *TChromium::addBrowser(TCEFWindowParent *host)
{
    auto *browser = new TBrowser(m_nextId++, host, m_contextMenuHandler, m_keyEventHandler,
                                 [this] { return createPopup(); }, this);
    const int id = browser->id();
    browser->applyPreferences(m_webrtc.publicInterfacesOnly());
    browser->load()->setStallTimeout(m_stallTimeoutMs);
    m_proxy->connectPage(browser->page());
    if (TBrowser *main = mainBrowser())
        browser->useDevTools(main->devTools());
    m_browsers.append(browser);

    // The browser's events, with its id. Each ends with the browser.
    connect(browser, &TBrowser::fullScreenModeChanged, this, [this, id](bool on) { m_fullScreenId = on ? id : 0; });
    forward(browser, &TBrowser::loadingStateChanged, &TChromium::OnLoadingStateChange);
    forward(browser, &TBrowser::statusMessage, &TChromium::OnStatusMessage);
    forward(browser, &TBrowser::fullScreenModeChanged, &TChromium::OnFullScreenModeChange);
    forward(browser, &TBrowser::resourceResponse, &TChromium::OnResourceResponse);
    forward(browser, &TBrowser::loadError, &TChromium::OnLoadError);
    forward(browser, &TBrowser::contextMenuCommand, &TChromium::OnContextMenuCommand);
    forward(browser, &TBrowser::renderProcessTerminated, &TChromium::OnRenderProcessTerminated);
    forward(browser, &TBrowser::permissionRequest, &TChromium::OnPermissionRequest);
    connect(browser, &TBrowser::permissionRequestCanceled, this, &TChromium::OnPermissionRequestCanceled);
    // Pop-ups are reached through the main browser's DevTools.
    connect(browser, &TBrowser::devToolsCreated, this, [this](TDevToolsHost *devTools) {
        for (TBrowser *popup : std::as_const(m_browsers))
            if (popup->isPopup())
                popup->useDevTools(devTools);
    });
    // The browser goes once the engine has returned from whatever call closed its window.
    connect(browser, &TBrowser::windowClosed, this, [this, browser] {
        QMetaObject::invokeMethod(browser, [this, browser] { releaseBrowser(browser); }, Qt::QueuedConnection);
    });
    return browser;
}

QWebEnginePage *TChromium::createPopup()
{
    if (!EngineApp || !EngineApp->Profile())
        return nullptr;
    TBrowser *browser = addBrowser(nullptr);
    browser->window()->show();
    QMetaObject::invokeMethod(browser, [this, id = browser->id()] { emit OnAfterCreated(id); }, Qt::QueuedConnection);
    return browser->page();
}

void TChromium::releaseBrowser(TBrowser *browser)
{
    if (!m_browsers.removeOne(browser))
        return;
    if (browser->id() == m_mainId) {
        m_mainId = 0;
        m_mainCreated = false;
        m_downloads->setBrowserId(0);
    }
    browser->release();
    delete browser;
    HeapTrim::soon();
}

TBrowser *TChromium::browserById(int id) const
{
    for (TBrowser *browser : m_browsers)
        if (browser->id() == id)
            return browser;
    return nullptr;
}

TBrowser *TChromium::mainBrowser() const
{
    return m_mainId ? browserById(m_mainId) : nullptr;
}

void TChromium::LoadURL(const QString &url)
{
    if (!Initialized() || m_proxy->holdLoad(url))
        return;
    mainBrowser()->page()->load(QUrl(url)); // as given: "file:///" + a path stays what it is
}

void TChromium::GoBack() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Back); }
void TChromium::GoForward() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Forward); }
void TChromium::Reload() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Reload); }
void TChromium::StopLoad() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Stop); }

void TChromium::NotifyMoveOrResizeStarted()
{
    if (TBrowser *main = initializedMain())
        main->closeViewPopups();
}

void TChromium::ExitFullScreen()
{
    if (TBrowser *browser = browserById(m_fullScreenId))
        browser->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

// Tools.

QString TChromium::DocumentURL() const
{
    TBrowser *main = initializedMain();
    return main ? main->page()->url().toString() : QString();
}

void TChromium::Print()
{
    if (TBrowser *main = initializedMain())
        main->printLater();
}

void TChromium::PrintToPDF(const QString &aFilePath, const QString &, const QString &)
{
    // Title and address would fill the header and footer, which the PDF is printed without.
    if (TBrowser *main = initializedMain(); main && !aFilePath.isEmpty())
        m_tools->printToPdf(main->page(), aFilePath);
}

double TChromium::ZoomPercent() const { return m_tools->zoomPercent(); }
void TChromium::IncZoomStep() { if (TBrowser *main = initializedMain()) m_tools->stepZoom(main->page(), 1); }
void TChromium::DecZoomStep() { if (TBrowser *main = initializedMain()) m_tools->stepZoom(main->page(), -1); }
void TChromium::ResetZoomStep() { if (TBrowser *main = initializedMain()) m_tools->resetZoom(main->page()); }
void TChromium::ResolveHost(const QString &url) { m_tools->resolveHost(url); }

void TChromium::SavePreferences(const QString &fileName)
{
    if (TBrowser *main = initializedMain(); main && !fileName.isEmpty())
        m_preferences->save(fileName, main->page(), m_webrtc);
}

void TChromium::setBeforeDownloadHandler(QObject *owner, BeforeDownloadHandler::Function handler)
{
    m_downloads->handler().set(owner, std::move(handler));
}

// Proxy and custom header, kept by TProxyHandler.

TProxySettings &TChromium::proxy() { return m_proxy->recorded(); }
const TProxySettings &TChromium::proxy() const { return m_proxy->recorded(); }
QString TChromium::CustomHeaderName() const { return m_proxy->headerName(); }
QString TChromium::CustomHeaderValue() const { return m_proxy->headerValue(); }
void TChromium::setCustomHeaderName(const QString &name) { m_proxy->setHeader(name, m_proxy->headerValue()); }
void TChromium::setCustomHeaderValue(const QString &value) { m_proxy->setHeader(m_proxy->headerName(), value); }
QStringList TChromium::ProxySwitches() const { return m_proxy->switches(); }
void TChromium::RevertProxyToInForce() { m_proxy->revertToInForce(); }

TChromium::TProxyUpdate TChromium::UpdatePreferences()
{
    if (!Initialized())
        return TProxyUpdate::Applied;
    for (TBrowser *browser : std::as_const(m_browsers))
        browser->applyPreferences(m_webrtc.publicInterfacesOnly());
    switch (m_proxy->apply()) {
    case TProxyHandler::Update::Applied:
        return TProxyUpdate::Applied;
    case TProxyHandler::Update::NeedsRestart:
        return TProxyUpdate::NeedsRestart;
    case TProxyHandler::Update::Invalid:
        break;
    }
    return TProxyUpdate::Invalid;
}

TRestartState TChromium::RestartState() const
{
    TRestartState state;
    state.proxySwitches = m_proxy->switches();
    state.carried.systemProxy = m_proxy->recordsSystemProxy();
    state.carried.headerName = m_proxy->headerName();
    state.carried.headerValue = m_proxy->headerValue();
    return state;
}

// Frames and developer tools.

void TChromium::GetFrameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    queryFrames(this, initializedMain(), [done](bool ok, const Frames &frames) {
        QList<qint64> ids;
        for (const TDevToolsChannel::Frame &frame : frames)
            ids.append(TDevToolsChannel::frameIdentifier(frame.id));
        done(ok, ids);
    });
}

void TChromium::GetFrameNames(std::function<void(bool ok, const QStringList &names)> done)
{
    queryFrames(this, initializedMain(), [done](bool ok, const Frames &frames) {
        QStringList names;
        for (const TDevToolsChannel::Frame &frame : frames)
            names.append(frame.name);
        done(ok, names);
    });
}

void TChromium::ShowDevTools(const QPoint &inspectAt, TCEFWindowParent *host)
{
    if (TBrowser *main = initializedMain(); main && host)
        if (TDevToolsHost *devTools = main->ensureDevTools())
            devTools->open(host, inspectAt);
}

void TChromium::CloseDevTools(TCEFWindowParent *host)
{
    if (TBrowser *main = initializedMain(); main && main->devTools())
        main->devTools()->close(host);
}

// Faults and permissions.

QWidget *TChromium::BrowserWidget(int browserId) const
{
    const TBrowser *browser = browserById(browserId);
    return browser ? browser->view() : nullptr;
}

void TChromium::ReloadBrowser(int browserId)
{
    if (TBrowser *browser = browserById(browserId))
        browser->page()->triggerAction(QWebEnginePage::Reload);
}

void TChromium::ContinuePermission(int requestId, bool allow)
{
    for (TBrowser *browser : std::as_const(m_browsers))
        if (browser->continuePermission(requestId, allow))
            return;
}

// Page script, text and snapshots.

void TChromium::ExecuteJavaScript(int browserId, const QString &code, const QString &, int)
{
    if (TBrowser *browser = browserById(browserId))
        browser->page()->runJavaScript(code);
}

void TChromium::RetrieveHTML() { retrieveMainFrame(true); }
void TChromium::RetrieveText() { retrieveMainFrame(false); }

void TChromium::retrieveMainFrame(bool html)
{
    TBrowser *main = initializedMain();
    if (!main)
        return;
    // A page that goes away answers its pending requests with empty text; that is no result.
    auto deliver = [this, browser = QPointer<TBrowser>(main)](const QString &text) {
        if (browser && m_browsers.contains(browser))
            emit OnTextResultAvailable(text);
    };
    if (html)
        main->page()->toHtml(deliver);
    else
        main->page()->toPlainText(deliver);
}

bool TChromium::TakeSnapshot(QImage &bitmap)
{
    TBrowser *main = initializedMain();
    const QImage image = main ? main->snapshot() : QImage();
    if (image.isNull())
        return false;
    bitmap = image;
    return true;
}
