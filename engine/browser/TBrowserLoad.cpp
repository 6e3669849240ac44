#include "engine/browser/TBrowserLoad.h"

#include "engine/base/TNetError.h"
#include "engine/devtools/TDevToolsChannel.h"
#include "engine/devtools/TDevToolsHost.h"
#include "engine/language/UiLanguage.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <utility>

namespace {

const QString kTimedOutText = QStringLiteral("net::ERR_TIMED_OUT"); // as the engine names its errors
const QUrl kBlank(QStringLiteral("about:blank"));
// Set in the document a load leaves, in the program's own world: while it is there, the load's own
// document has not committed. A new document starts without it.
const QString kLeftMark = QStringLiteral("__tolvarenDocumentLeft");

// The program's own page in place of a document the engine committed and then could not finish:
// the engine shows its error page only for loads that fail before that. The text goes in as data,
// never as markup; the address stays, so Reload tries the page again.
void showMessage(QWebEnginePage *page, const QString &explanation, const QString &errorText)
{
    // The heading first, then a paragraph each.
    const QJsonArray texts{TBrowserLoad::tr("This page did not finish loading"), explanation, page->url().toString(),
                           TBrowserLoad::tr("Reload to try again."),
                           QString(errorText).remove(QStringLiteral("net::"))};
    // The page reads in the direction of the language installed; the address and the engine's
    // name for the error keep their own.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const QString script = QStringLiteral(
        "(function (texts) {"
        // A document opened and closed anew: one whose parsing broke off may never be painted.
        "  document.open();"
        "  document.close();"
        "  var root = document.documentElement;"
        "  var body = document.createElement('body');"
        "  body.style.cssText = 'font-family: sans-serif; color: #333; margin: 15vh 10vw; direction: %2';"
        "  texts.forEach(function (text, i) {"
        "    var element = document.createElement(i ? 'p' : 'h1');"
        "    element.textContent = text;"
        "    element.dir = 'auto';"
        "    body.appendChild(element);"
        "  });"
        "  root.replaceChildren(document.createElement('head'), body);"
        "  document.title = texts[0];"
        "})(%1);")
                               .arg(QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)),
                                    rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

} // namespace

TBrowserLoad::TBrowserLoad(QWebEnginePage *page, bool popup, QObject *parent)
    : QObject(parent), m_page(page), m_popup(popup), m_guard(new QTimer(this))
{
    // Where a load fails, the engine's error page says so in the browser.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    // Never accepted, whatever the page: the load then fails with the certificate's error, and the
    // engine's error page names it.
    connect(page, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });

    connect(page, &QWebEnginePage::loadingChanged, this, &TBrowserLoad::loadingChanged);
    // A redirect moves the document to another address, maybe another host.
    connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest &request) {
        if (request.isMainFrame() && request.navigationType() == QWebEngineNavigationRequest::RedirectNavigation)
            m_documentUrl = request.url();
    });
    // History changes as a navigation commits, after the load started.
    connect(page, &QWebEnginePage::urlChanged, this, [this] {
        const QPointer<TBrowserLoad> self(this);
        emitLoadingState();
        if (self)
            progress();
    });

    // The stall guard runs while the main frame loads and starts over on every sign of progress.
    m_guard->setSingleShot(true);
    connect(page, &QWebEnginePage::loadProgress, this, &TBrowserLoad::progress);
    // A load whose renderer died fails with it.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_rendererGone = true;
        m_guard->stop();
    });
    connect(m_guard, &QTimer::timeout, this, &TBrowserLoad::stalled);
}

void TBrowserLoad::useDevTools(TDevToolsHost *host)
{
    m_devTools = host;
    m_loadFromEvents = false;
    if (!host)
        return;
    connect(host, &TDevToolsHost::responseReceived, this, [this](QWebEnginePage *page, const TResourceResponse &response) {
        if (page == m_page && !m_loadFromEvents)
            report(response);
    });
    if (m_popup)
        connect(host, &TDevToolsHost::up, this, [this] { m_devTools->channel()->attachPopup(m_page, m_page->url()); });
}

bool TBrowserLoad::channelWatches() const
{
    return m_devTools && m_devTools->channel()->watches(m_page);
}

void TBrowserLoad::loadingChanged(const QWebEngineLoadingInfo &info)
{
    m_loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    // The window hears first; it may close the browser there, and then the rest is not ours.
    const QPointer<TBrowserLoad> self(this);
    emitLoadingState();
    if (!self)
        return;
    if (m_loading) {
        loadStarted();
        return;
    }
    responsesAtEnd(info);
    if (self)
        failuresAtEnd(info);
}

void TBrowserLoad::emitLoadingState()
{
    QWebEngineHistory *history = m_page->history();
    emit loadingStateChanged(m_loading, history->canGoBack(), history->canGoForward());
}

void TBrowserLoad::loadStarted()
{
    m_loadFromEvents = m_devTools && !channelWatches();
    m_stalled = QUrl();
    m_rendererGone = false;
    ++m_load;
    m_asking = false;
    m_documentUrl = m_page->requestedUrl();
    // Messages to a renderer's frame arrive in order, so the mark is set before the load's own
    // document can commit there; a document in another renderer starts without it anyway.
    m_page->runJavaScript(QStringLiteral("window.%1 = true;").arg(kLeftMark), QWebEngineScript::ApplicationWorld);
    m_guard->start(m_stallTimeoutMs);
}

void TBrowserLoad::responsesAtEnd(const QWebEngineLoadingInfo &info)
{
    const bool fromEvents = !m_devTools || std::exchange(m_loadFromEvents, false) || !channelWatches();
    if (!m_popup && !m_devTools && info.url() != kBlank)
        emit firstPageLoaded();
    if (m_popup && m_devTools && info.url() != kBlank)
        m_devTools->channel()->attachPopup(m_page, info.url());
    if (!fromEvents || info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return;
    // The load events carry no MIME type; the document knows the one the engine took. Asked in a
    // world of the program's own: the page's scripts cannot change what it reads there.
    TResourceResponse response;
    response.url = info.url().toString();
    response.status = info.errorCode();
    m_page->runJavaScript(QStringLiteral("document.contentType"), QWebEngineScript::ApplicationWorld,
                          [self = QPointer<TBrowserLoad>(this), response](const QVariant &mimeType) mutable {
                              response.mimeType = mimeType.toString();
                              if (self)
                                  self->report(response);
                          });
}

void TBrowserLoad::emitLastResponse()
{
    if (m_lastResponse)
        emit resourceResponse(*m_lastResponse);
}

void TBrowserLoad::report(const TResourceResponse &response)
{
    m_lastResponse = response;
    const QPointer<TBrowserLoad> self(this);
    emit resourceResponse(response);
    if (self)
        progress();
}

void TBrowserLoad::progress()
{
    if (m_guard->isActive())
        m_guard->start(m_stallTimeoutMs);
}

void TBrowserLoad::stalled()
{
    if (!m_loading)
        return;
    // A page that has not answered in a whole period of the guard's stands for a document that
    // stopped too.
    if (m_asking) {
        stop(m_documentUrl);
        return;
    }
    // Only the document is the guard's business: once it has come whole, what its page still waits
    // for (an image or script of another host that never answers) is the page's own, as in every
    // browser, and what the user typed there stays.
    m_asking = true;
    m_guard->start(m_stallTimeoutMs);
    m_page->runJavaScript(QStringLiteral("[!!window.%1, performance.timing.responseEnd > 0]").arg(kLeftMark),
                          QWebEngineScript::ApplicationWorld,
                          [self = QPointer<TBrowserLoad>(this), load = m_load](const QVariant &state) {
                              if (self)
                                  self->documentChecked(load, state);
                          });
}

void TBrowserLoad::documentChecked(int load, const QVariant &state)
{
    if (load != m_load || !m_loading || !m_asking)
        return;
    m_asking = false;
    const QVariantList facts = state.toList();
    const bool committed = facts.size() == 2 && !facts.at(0).toBool();
    if (committed && facts.at(1).toBool()) {
        m_guard->stop();
        emit stallChecked(false);
        return;
    }
    // Before its document committed, the load waits on the address it last asked for; after, on
    // the page's own.
    stop(committed ? m_page->url() : m_documentUrl);
}

void TBrowserLoad::stop(const QUrl &stalled)
{
    m_asking = false;
    m_guard->stop();
    m_stalled = stalled;
    m_page->triggerAction(QWebEnginePage::Stop);
    const QPointer<TBrowserLoad> self(this);
    emit loadError(ERR_TIMED_OUT, kTimedOutText, m_stalled.toString());
    if (self)
        emit stallChecked(true);
}

void TBrowserLoad::failuresAtEnd(const QWebEngineLoadingInfo &info)
{
    m_guard->stop();
    if (!m_stalled.isEmpty()) {
        // The end of the load the guard stopped, however the engine reports it: a stop after the
        // page committed may come as a success with the page's status 200. The program's message
        // takes the place of what came of the stalled page; a load stopped before its page
        // committed leaves the page before it as it was.
        const int seconds = qMax(1, (m_stallTimeoutMs + 500) / 1000);
        if (m_page->url() == m_stalled)
            showMessage(m_page,
                        tr("%1 sent nothing more of it for %2 seconds.")
                            .arg(m_stalled.host(), UiLanguage::number(seconds)),
                        kTimedOutText);
        m_stalled = QUrl();
        return;
    }
    if (m_rendererGone)
        return;
    // Stopped by the user or by a newer load, and HTTP errors the site answered with (its own page
    // shows them), are no failures to report.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == ERR_ABORTED
        || info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return;
    if (!info.isErrorPage() && m_page->url() == info.url())
        showMessage(m_page,
                    tr("The connection to %1 broke off before the whole page came.").arg(info.url().host()),
                    info.errorString());
    emit loadError(info.errorCode(), info.errorString(), info.url().toString());
}
