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

#include <QWebEnginePage>

TWebBrowser::TWebBrowser(QObject *parent)
    : QObject(parent), m_browsers(new TBrowserList(this, m_contextMenuHandler, m_keyEventHandler, m_webRtcRestricted)),
      m_proxy(new TProxyHandler(this)), m_tools(new TPageTools(this)), m_downloads(new TDownloads(this)),
      m_preferences(new TPreferenceSaver(this))
{
    connect(m_browsers, &TBrowserList::pageAdded, m_proxy, &TProxyHandler::connectPage);
    connect(m_browsers, &TBrowserList::mainChanged, m_downloads, &TDownloads::setBrowserId);
    connect(m_proxy, &TProxyHandler::loadReleased, this, &TWebBrowser::LoadURL);
    connect(m_proxy, &TProxyHandler::credentialsRefused, this, &TWebBrowser::OnProxyCredentialsRefused);
    connect(m_tools, &TPageTools::pdfPrinted, this, &TWebBrowser::OnPdfPrintFinished);
    connect(m_tools, &TPageTools::hostResolved, this, &TWebBrowser::OnResolvedHostAvailable);
    connect(m_downloads, &TDownloads::updated, this, &TWebBrowser::OnDownloadUpdated);
    connect(m_preferences, &TPreferenceSaver::saved, this, &TWebBrowser::OnPrefsAvailable);
}

TWebBrowser::~TWebBrowser()
{
    CloseBrowser();
}

bool TWebBrowser::CreateBrowser(TBrowserHost *parent)
{
    if (!parent)
        return false;
    if (m_browsers->hostMain(parent)) {
        // What the page said of its loading before the window listened.
        m_browsers->mainBrowser()->load()->emitLoadingState();
        return true;
    }
    return createMain(parent);
}

bool TWebBrowser::StartBrowser(const QString &url)
{
    if (!createMain(nullptr))
        return false;
    if (!m_proxy->holdLoad(url))
        m_browsers->mainBrowser()->page()->load(QUrl(url));
    return true;
}

bool TWebBrowser::createMain(TBrowserHost *parent)
{
    if (!EngineApp || !EngineApp->GlobalContextInitialized() || !EngineApp->Profile() || !m_browsers->canCreateMain())
        return false;
    m_downloads->watch(EngineApp->Profile());
    m_proxy->setUp();
    m_browsers->createMain(parent);
    return true;
}

bool TWebBrowser::Initialized() const { return initializedMain(); }
void TWebBrowser::CloseBrowser() { m_browsers->closeAll(); }
int TWebBrowser::BrowserCount() const { return m_browsers->count(); }
bool TWebBrowser::IsMainBrowser(int browserId) const { return m_browsers->isMain(browserId); }
TBrowser *TWebBrowser::initializedMain() const { return m_browsers->initializedMain(); }

void TWebBrowser::LoadURL(const QString &url)
{
    if (TBrowser *main = initializedMain(); main && !m_proxy->holdLoad(url))
        main->page()->load(QUrl(url)); // as given: "file:///" + a path stays what it is
}

void TWebBrowser::GoBack() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Back); }
void TWebBrowser::GoForward() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Forward); }
void TWebBrowser::Reload() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Reload); }
void TWebBrowser::StopLoad() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Stop); }
void TWebBrowser::NotifyMoveOrResizeStarted() { if (TBrowser *main = initializedMain()) main->closeViewPopups(); }

void TWebBrowser::ExitFullScreen()
{
    if (TBrowser *browser = m_browsers->fullScreen())
        browser->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

// Tools.

QString TWebBrowser::DocumentURL() const
{
    TBrowser *main = initializedMain();
    return main ? main->page()->url().toString() : QString();
}

void TWebBrowser::Print() { if (TBrowser *main = initializedMain()) main->printLater(); }

void TWebBrowser::PrintToPDF(const QString &aFilePath, const QString &, const QString &)
{
    // Title and address would fill the header and footer, which the PDF is printed without.
    if (TBrowser *main = initializedMain(); main && !aFilePath.isEmpty())
        m_tools->printToPdf(main->page(), aFilePath);
}

double TWebBrowser::ZoomPercent() const { return m_tools->zoomPercent(); }
void TWebBrowser::IncZoomStep() { if (TBrowser *main = initializedMain()) m_tools->stepZoom(main->page(), 1); }
void TWebBrowser::DecZoomStep() { if (TBrowser *main = initializedMain()) m_tools->stepZoom(main->page(), -1); }
void TWebBrowser::ResetZoomStep() { if (TBrowser *main = initializedMain()) m_tools->resetZoom(main->page()); }
void TWebBrowser::ResolveHost(const QString &url) { m_tools->resolveHost(url); }

void TWebBrowser::SavePreferences(const QString &fileName)
{
    if (TBrowser *main = initializedMain(); main && !fileName.isEmpty())
        m_preferences->save(fileName, main->page(), m_webRtcRestricted);
}

void TWebBrowser::setBeforeDownloadHandler(QObject *owner, BeforeDownloadHandler::Function handler)
{
    m_downloads->handler().set(owner, std::move(handler));
}

// Proxy and custom header, kept by TProxyHandler.

TProxySettings TWebBrowser::proxySettings() const { return m_proxy->recorded(); }
void TWebBrowser::setProxySettings(const TProxySettings &settings) { m_proxy->record(settings); }
TCustomHeader TWebBrowser::customHeader() const { return m_proxy->header(); }
void TWebBrowser::setCustomHeader(const TCustomHeader &header) { m_proxy->setHeader(header); }
void TWebBrowser::RevertProxyToInForce() { m_proxy->revertToInForce(); }
TRestartState TWebBrowser::RestartState() const { return m_proxy->restartState(); }

TWebBrowser::TProxyUpdate TWebBrowser::UpdatePreferences()
{
    if (!Initialized())
        return TProxyUpdate::Applied;
    m_browsers->applyPreferences();
    return m_proxy->apply();
}

// Frames and developer tools.

void TWebBrowser::GetFrameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    TDevToolsHost::frameIdentifiers(m_browsers->mainDevTools(), this, std::move(done));
}

void TWebBrowser::GetFrameNames(std::function<void(bool ok, const QStringList &names)> done)
{
    TDevToolsHost::frameNames(m_browsers->mainDevTools(), this, std::move(done));
}

void TWebBrowser::ShowDevTools(std::optional<QPoint> inspectAt, TBrowserHost *host)
{
    if (TDevToolsHost *devTools = host ? m_browsers->mainDevTools() : nullptr)
        devTools->open(host, inspectAt);
}

void TWebBrowser::CloseDevTools(TBrowserHost *host)
{
    if (TBrowser *main = initializedMain(); main && main->devTools())
        main->devTools()->close(host);
}

// Faults and permissions.

QWidget *TWebBrowser::BrowserWidget(int browserId) const
{
    const TBrowser *browser = m_browsers->byId(browserId);
    return browser ? browser->view() : nullptr;
}

void TWebBrowser::ReloadBrowser(int browserId)
{
    if (TBrowser *browser = m_browsers->byId(browserId))
        browser->page()->triggerAction(QWebEnginePage::Reload);
}

void TWebBrowser::ContinuePermission(int requestId, bool allow) { m_browsers->continuePermission(requestId, allow); }

std::optional<TPermissionRequest> TWebBrowser::NextPermissionRequest() const
{
    return m_browsers->nextPermissionRequest();
}

// Page script, text and snapshots.

void TWebBrowser::ExecuteJavaScript(int browserId, const QString &code, const QString &, int)
{
    if (TBrowser *browser = m_browsers->byId(browserId))
        browser->page()->runJavaScript(code);
}

void TWebBrowser::RetrieveHTML() { if (TBrowser *main = initializedMain()) main->retrieveText(true); }
void TWebBrowser::RetrieveText() { if (TBrowser *main = initializedMain()) main->retrieveText(false); }

bool TWebBrowser::TakeSnapshot(QImage &bitmap)
{
    TBrowser *main = initializedMain();
    return main && main->snapshot(bitmap);
}
