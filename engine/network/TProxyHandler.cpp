#include "engine/network/TProxyHandler.h"

#include "engine/network/THeaderInterceptor.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

void TProxyHandler::setUp(QWebEngineProfile *profile, const ProxySwitches::TStartProxy &startProxy,
                          const TCustomHeader &carriedHeader)
{
    if (m_interceptor || !profile)
        return;
    m_profile = profile;
    if (m_header.name.isEmpty() && m_header.value.isEmpty())
        setHeader(carriedHeader);
    m_interceptor = new THeaderInterceptor(this);
    m_interceptor->setHeader(m_header.name, m_header.value);
    // Queued: the engine may ask the interceptor off this thread.
    connect(m_interceptor, &THeaderInterceptor::documentRequested, this, &TProxyHandler::documentRequested,
            Qt::QueuedConnection);
    profile->setUrlRequestInterceptor(m_interceptor);
    // What the engine was started with is what is in force.
    m_fromSwitches = startProxy.fromSwitches;
    m_inForce = startProxy.settings;
    m_proxy = m_inForce;
}

void TProxyHandler::connectPage(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this, &TProxyHandler::answer);
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [this, page](const QUrl &requestUrl, QAuthenticator *authenticator) {
                answerSite(page, requestUrl, authenticator);
            });
}

void TProxyHandler::answer(const QUrl &requestUrl, QAuthenticator *authenticator, const QString &proxyHost)
{
    // An answer left untouched is taken for empty credentials, and the engine asks again at once:
    // a question the program does not answer is cancelled.
    if (!m_inForce.uses(ProxyField::Credentials) || m_inForce.username.isEmpty()) {
        *authenticator = QAuthenticator();
        return;
    }
    // Once per proxy and credentials: asked again for a request they were sent for, the proxy
    // refused them, and sending them again (for this address or the next) would only count against
    // the account. Requests asked for at the same time, before any answer came back, each get them.
    const QByteArray key = QCryptographicHash::hash(
        (proxyHost + QLatin1Char('\n') + QString::number(m_inForce.port) + QLatin1Char('\n') + m_inForce.username
         + QLatin1Char('\n') + m_inForce.password).toUtf8(),
        QCryptographicHash::Sha256);
    QSet<QUrl> &sentFor = m_credentialsSent[key];
    if (m_refused || sentFor.contains(requestUrl)) {
        refused(proxyHost);
        *authenticator = QAuthenticator();
        return;
    }
    sentFor.insert(requestUrl);
    m_lastAnswered = requestUrl;
    m_lastProxyHost = proxyHost;
    authenticator->setUser(m_inForce.username);
    authenticator->setPassword(m_inForce.password);
}

void TProxyHandler::answerSite(QWebEnginePage *page, const QUrl &requestUrl, QAuthenticator *authenticator)
{
    // tinyproxy refuses proxy credentials with a 401 of its own: one that answers the very request
    // the credentials were just sent for is the proxy's refusal, and no question for the site.
    if (!m_lastAnswered.isEmpty() && requestUrl == m_lastAnswered) {
        refused(m_lastProxyHost);
        *authenticator = QAuthenticator();
        return;
    }
    if (m_askSite)
        m_askSite(page, requestUrl, authenticator);
    else
        *authenticator = QAuthenticator();
}

void TProxyHandler::refused(const QString &proxyHost)
{
    if (m_refused)
        return;
    m_refused = true;
    // The engine keeps credentials once given and sends them with every later request, unasked.
    if (m_interceptor)
        m_interceptor->setBlocked(true);
    emit credentialsRefused(proxyHost);
}

void TProxyHandler::forgetCredentials()
{
    m_credentialsSent.clear();
    m_lastAnswered.clear();
    m_refused = false;
    if (m_interceptor)
        m_interceptor->setBlocked(false);
}

void TProxyHandler::setHeader(const TCustomHeader &header)
{
    m_header = header;
    if (m_interceptor)
        m_interceptor->setHeader(header.name, header.value);
}

TProxyHandler::Update TProxyHandler::apply()
{
    if (!ProxySwitches::problem(m_proxy).isEmpty())
        return Update::Invalid;
    TProxySettings sameProxy = m_proxy;
    sameProxy.username = m_inForce.username;
    sameProxy.password = m_inForce.password;
    if (sameProxy == m_inForce) {
        // New credentials answer the proxy's next question; the same ones, confirmed again, get
        // another chance.
        forgetCredentials();
        m_inForce = m_proxy;
        return Update::Applied;
    }
    // Switches given at start-up outrank anything set while the engine runs.
    if (!m_proxy.appliesAtRunTime() || m_fromSwitches)
        return Update::NeedsRestart;

    switch (m_proxy.type) {
    case ProxyType::System:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case ProxyType::FixedServers:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(ProxyKinds::of(m_proxy.scheme).runTime, m_proxy.server, quint16(m_proxy.port)));
        break;
    case ProxyType::Direct:
    case ProxyType::AutoDetect:
    case ProxyType::PacScript:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        break;
    }
    m_inForce = m_proxy;
    forgetCredentials();
    nudge();
    return Update::Applied;
}

TRestartState TProxyHandler::restartState() const
{
    TRestartState state;
    state.proxySwitches = switches();
    state.carried.systemProxy = m_proxy.type == ProxyType::System;
    state.carried.headerName = m_header.name;
    state.carried.headerValue = m_header.value;
    return state;
}

bool TProxyHandler::holdLoad(const QString &url)
{
    if (!m_settling)
        return false;
    m_heldLoad = url;
    return true;
}

void TProxyHandler::nudge()
{
    // The engine looks at a changed proxy only when a request asks for one, and that request still
    // goes the old way. Two throwaway requests for a name that exists nowhere (the engine skips
    // loopback addresses before it looks at the proxy): the first makes the engine take the
    // change, the second comes after it. The user's next page waits for them, so it uses the
    // new proxy.
    if (!m_nudgePage) {
        m_nudgePage = new QWebEnginePage(m_profile, this);
        // The proxy may ask it for the password too: the same answer, counted the same way.
        connectPage(m_nudgePage);
        connect(m_nudgePage, &QWebEnginePage::loadFinished, this, [this] {
            if (m_nudgesLeft > 0)
                nudgeOnce();
            else
                settled();
        });
    }
    m_settling = true;
    m_nudgesLeft = 2;
    nudgeOnce();
    // Never strands a navigation if the engine does not answer.
    QTimer::singleShot(5000, this, &TProxyHandler::settled);
}

void TProxyHandler::nudgeOnce()
{
    static int nudges = 0;
    --m_nudgesLeft;
    m_nudgePage->load(QUrl(QStringLiteral("http://proxy-settle.invalid/%1").arg(++nudges)));
}

void TProxyHandler::settled()
{
    if (!m_settling)
        return;
    m_settling = false;
    m_nudgesLeft = 0;
    if (!m_heldLoad.isEmpty())
        emit loadReleased(std::exchange(m_heldLoad, QString()));
}
