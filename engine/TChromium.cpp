/*
 * Gives the window one object for its browsers and passes the work on to helpers for the browser
 * list, proxy, page tools, downloads and preferences, whose signals the constructor connects. A
 * main browser can be made once EngineApp has its engine context and profile. Calls that go
 * through initializedMain do nothing while it returns null. An address to load is first offered to
 * the proxy handler, which may hold it and release it later through LoadURL.
 */
#include "engine/TChromium.h"

#include "engine/TBrowser.h"
#include "engine/TBrowserList.h"
#include "engine/TBrowserLoad.h"
#include "engine/TCefApplication.h"
#include "engine/TDevToolsHost.h"
#include "engine/TDownloads.h"
#include "engine/TPageTools.h"
#include "engine/TPreferenceSaver.h"
#include "engine/TProxyHandler.h"

#include <QWebEnginePage>

TChromium::TChromium(QObject *parent)
    : QObject(parent), m_browsers(new TBrowserList(this, m_contextMenuHandler, m_keyEventHandler, m_webRtcRestricted)),
      m_proxy(new TProxyHandler(this)), m_tools(new TPageTools(this)), m_downloads(new TDownloads(this)),
      m_preferences(new TPreferenceSaver(this))
{
    connect(m_browsers, &TBrowserList::pageAdded, m_proxy, &TProxyHandler::connectPage);
    connect(m_browsers, &TBrowserList::mainChanged, m_downloads, &TDownloads::setBrowserId);
    // A released address goes through LoadURL and so meets holdLoad again; it loads only if the
    // handler lets it pass this time.
    connect(m_proxy, &TProxyHandler::loadReleased, this, &TChromium::LoadURL);
    connect(m_proxy, &TProxyHandler::credentialsRefused, this, &TChromium::OnProxyCredentialsRefused);
    connect(m_tools, &TPageTools::pdfPrinted, this, &TChromium::OnPdfPrintFinished);
    connect(m_tools, &TPageTools::hostResolved, this, &TChromium::OnResolvedHostAvailable);
    connect(m_downloads, &TDownloads::updated, this, &TChromium::OnDownloadUpdated);
    connect(m_preferences, &TPreferenceSaver::saved, this, &TChromium::OnPrefsAvailable);
}

TChromium::~TChromium()
{
    // Closes the browsers while the helpers still exist: members and QObject children are
    // destroyed only after this body.
    CloseBrowser();
}

bool TChromium::CreateBrowser(TCEFWindowParent *parent)
{
    if (!parent)
        return false;
    // A main browser that StartBrowser made without a window is taken into this one; createMain
    // runs only when hostMain finds nothing to take.
    if (m_browsers->hostMain(parent)) {
        // What the page said of its loading before the window listened.
        m_browsers->mainBrowser()->load()->emitLoadingState();
        return true;
    }
    return createMain(parent);
}

bool TChromium::StartBrowser(const QString &url)
{
    if (!createMain(nullptr))
        return false;
    // True from holdLoad means the handler keeps the address and the load comes later through
    // loadReleased, so it must not be started here as well.
    if (!m_proxy->holdLoad(url))
        m_browsers->mainBrowser()->page()->load(QUrl(url));
    return true;
}

bool TChromium::createMain(TCEFWindowParent *parent)
{
    // The order of the tests keeps a null EngineApp from being dereferenced, and a refusal comes
    // before anything is changed.
    if (!EngineApp || !EngineApp->GlobalContextInitialized() || !EngineApp->Profile() || !m_browsers->canCreateMain())
        return false;
    // Downloads and proxy are set up before the browser is made, so that its first page finds both
    // ready.
    m_downloads->watch(EngineApp->Profile());
    m_proxy->setUp();
    m_browsers->createMain(parent);
    return true;
}

bool TChromium::Initialized() const { return initializedMain(); }
void TChromium::CloseBrowser() { m_browsers->closeAll(); }
int TChromium::BrowserCount() const { return m_browsers->count(); }
bool TChromium::IsMainBrowser(int browserId) const { return m_browsers->isMain(browserId); }
TBrowser *TChromium::initializedMain() const { return m_browsers->initializedMain(); }

void TChromium::LoadURL(const QString &url)
{
    // Without a main browser the address is dropped, not queued: holdLoad is not even asked.
    if (TBrowser *main = initializedMain(); main && !m_proxy->holdLoad(url))
        main->page()->load(QUrl(url)); // as given: "file:///" + a path stays what it is
}

void TChromium::GoBack() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Back); }
void TChromium::GoForward() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Forward); }
void TChromium::Reload() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Reload); }
void TChromium::StopLoad() { if (TBrowser *main = initializedMain()) main->page()->triggerAction(QWebEnginePage::Stop); }
void TChromium::NotifyMoveOrResizeStarted() { if (TBrowser *main = initializedMain()) main->closeViewPopups(); }

void TChromium::ExitFullScreen()
{
    // Asks the list which browser is in full screen instead of assuming the main one.
    if (TBrowser *browser = m_browsers->fullScreen())
        browser->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

// Tools.

QString TChromium::DocumentURL() const
{
    TBrowser *main = initializedMain();
    return main ? main->page()->url().toString() : QString();
}

void TChromium::Print() { if (TBrowser *main = initializedMain()) main->printLater(); }

// Without a main browser or with an empty path nothing is printed, so no OnPdfPrintFinished
// follows from the call.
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
        m_preferences->save(fileName, main->page(), m_webRtcRestricted);
}

void TChromium::setBeforeDownloadHandler(QObject *owner, BeforeDownloadHandler::Function handler)
{
    m_downloads->handler().set(owner, std::move(handler));
}

// Proxy and custom header, kept by TProxyHandler.

TProxySettings TChromium::proxySettings() const { return m_proxy->recorded(); }
void TChromium::setProxySettings(const TProxySettings &settings) { m_proxy->record(settings); }
TCustomHeader TChromium::customHeader() const { return m_proxy->header(); }
void TChromium::setCustomHeader(const TCustomHeader &header) { m_proxy->setHeader(header); }
void TChromium::RevertProxyToInForce() { m_proxy->revertToInForce(); }
TRestartState TChromium::RestartState() const { return m_proxy->restartState(); }

TChromium::TProxyUpdate TChromium::UpdatePreferences()
{
    // Applied here means only that there was no browser to update. Otherwise the result is the
    // proxy's alone; the browsers' other preferences are applied before it and report nothing.
    if (!Initialized())
        return TProxyUpdate::Applied;
    m_browsers->applyPreferences();
    return m_proxy->apply();
}

// Frames and developer tools.

void TChromium::GetFrameIdentifiers(std::function<void(bool ok, const QList<qint64> &ids)> done)
{
    TDevToolsHost::frameIdentifiers(m_browsers->mainDevTools(), this, std::move(done));
}

void TChromium::GetFrameNames(std::function<void(bool ok, const QStringList &names)> done)
{
    TDevToolsHost::frameNames(m_browsers->mainDevTools(), this, std::move(done));
}

void TChromium::ShowDevTools(std::optional<QPoint> inspectAt, TCEFWindowParent *host)
{
    // Without a host there is nowhere to show the tools, so a null host does nothing, like missing
    // tools.
    if (TDevToolsHost *devTools = host ? m_browsers->mainDevTools() : nullptr)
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
    // An id the list does not know gives a null widget, so callers have to check.
    const TBrowser *browser = m_browsers->byId(browserId);
    return browser ? browser->view() : nullptr;
}

void TChromium::ReloadBrowser(int browserId)
{
    if (TBrowser *browser = m_browsers->byId(browserId))
        browser->page()->triggerAction(QWebEnginePage::Reload);
}

void TChromium::ContinuePermission(int requestId, bool allow) { m_browsers->continuePermission(requestId, allow); }

// Page script, text and snapshots.

void TChromium::ExecuteJavaScript(int browserId, const QString &code, const QString &, int)
{
    // The last two arguments are unused and the script's result is not passed back; an unknown id
    // runs nothing.
    if (TBrowser *browser = m_browsers->byId(browserId))
        browser->page()->runJavaScript(code);
}

// true asks for the page's HTML, false for its plain text.
void TChromium::RetrieveHTML() { if (TBrowser *main = initializedMain()) main->retrieveText(true); }
void TChromium::RetrieveText() { if (TBrowser *main = initializedMain()) main->retrieveText(false); }

bool TChromium::TakeSnapshot(QImage &bitmap)
{
    // Without a main browser the result is false and bitmap stays as it was.
    TBrowser *main = initializedMain();
    return main && main->snapshot(bitmap);
}
