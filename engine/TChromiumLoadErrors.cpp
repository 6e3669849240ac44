// Failed loads: the engine's error page shows them and OnLoadError tells the window. Certificates
// the engine cannot verify are refused. The stall guard stops a main-frame load that makes no
// progress for a while, since the engine itself waits for ever on a response that never finishes.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/TCefErrorCode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <memory>

namespace {

const QString kTimedOutText = QStringLiteral("net::ERR_TIMED_OUT"); // as the engine names its errors

// The program's own page in place of a document the engine committed and then could not finish:
// the engine shows its error page only for loads that fail before that. The text goes in as data,
// never as markup; the address stays, so Reload tries the page again.
void showMessage(QWebEnginePage *page, const QString &explanation, const QString &errorText)
{
    // The heading first, then a paragraph each.
    const QJsonArray texts{QStringLiteral("This page did not finish loading"), explanation, page->url().toString(),
                           QStringLiteral("Reload to try again."), QString(errorText).remove(QStringLiteral("net::"))};
    const QString script = QStringLiteral(
        "(function (texts) {"
        // A document opened and closed anew: one whose parsing broke off may never be painted.
        "  document.open();"
        "  document.close();"
        "  var root = document.documentElement;"
        "  var body = document.createElement('body');"
        "  body.style.cssText = 'font-family: sans-serif; color: #333; margin: 15vh 10vw; direction: ltr';"
        "  texts.forEach(function (text, i) {"
        "    var element = document.createElement(i ? 'p' : 'h1');"
        "    element.textContent = text;"
        "    body.appendChild(element);"
        "  });"
        "  root.replaceChildren(document.createElement('head'), body);"
        "  document.title = texts[0];"
        "})(%1);")
                               .arg(QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)));
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

} // namespace

void TChromium::connectLoadErrors(Browser *browser)
{
    QWebEnginePage *page = browser->page;
    // Where a load fails, the engine's error page says so in the browser.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    // Never accepted, whatever the page: the load then fails with the certificate's error, and the
    // engine's error page names it.
    connect(page, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });

    // The stall guard runs while the main frame loads and starts over on every sign of progress.
    auto *guard = new QTimer(page);
    guard->setSingleShot(true);
    auto stalled = std::make_shared<QUrl>(); // the load the guard stopped, until the engine says it stopped
    auto progress = [this, guard] {
        if (guard->isActive())
            guard->start(m_stallTimeoutMs);
    };
    connect(page, &QWebEnginePage::loadProgress, guard, progress);
    connect(page, &QWebEnginePage::urlChanged, guard, progress);
    connect(this, &TChromium::OnResourceResponse, guard, [progress, id = browser->id](int browserId) {
        if (browserId == id)
            progress();
    });
    // A load whose renderer died fails with it; the page-gone panel already says why.
    auto rendererGone = std::make_shared<bool>(false);
    connect(page, &QWebEnginePage::renderProcessTerminated, guard, [guard, rendererGone] {
        *rendererGone = true;
        guard->stop();
    });
    connect(guard, &QTimer::timeout, this, [this, browser, stalled] {
        if (!browser->loading)
            return;
        *stalled = browser->page->requestedUrl();
        browser->page->triggerAction(QWebEnginePage::Stop);
        emit OnLoadError(browser->id, ERR_TIMED_OUT, kTimedOutText, stalled->toString());
    });

    connect(page, &QWebEnginePage::loadingChanged, this,
            [this, browser, guard, stalled, rendererGone](const QWebEngineLoadingInfo &info) {
                QWebEnginePage *page = browser->page;
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    *stalled = QUrl();
                    *rendererGone = false;
                    guard->start(m_stallTimeoutMs);
                    return;
                }
                guard->stop();
                if (!stalled->isEmpty()) {
                    // The end of the load the guard stopped, however the engine reports it: a stop
                    // after the page committed may come as a success with the page's status 200.
                    // The program's message takes the place of what came of the stalled page; a
                    // load stopped before its page committed leaves the page before it as it was.
                    const int seconds = qMax(1, (m_stallTimeoutMs + 500) / 1000);
                    if (page->url() == *stalled)
                        showMessage(page,
                                    QStringLiteral("%1 sent nothing more of it for %2 seconds.")
                                        .arg(stalled->host(), QString::number(seconds)),
                                    kTimedOutText);
                    *stalled = QUrl();
                    return;
                }
                if (*rendererGone)
                    return;
                // Stopped by the user or by a newer load, and HTTP errors the site answered with
                // (its own page shows them), are no failures to report.
                if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == ERR_ABORTED
                    || info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
                    return;
                if (!info.isErrorPage() && page->url() == info.url())
                    showMessage(page,
                                QStringLiteral("The connection to %1 broke off before the whole page came.")
                                    .arg(info.url().host()),
                                info.errorString());
                emit OnLoadError(browser->id, info.errorCode(), info.errorString(), info.url().toString());
            });
}
