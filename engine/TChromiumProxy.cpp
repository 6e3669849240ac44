// The proxy and the custom request header: applied to the running engine where it can take them,
// otherwise handed back to the window as switches for an engine started anew.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/THeaderInterceptor.h"
#include "engine/TCefApplication.h"

#include <QAuthenticator>
#include <QNetworkProxy>
#include <QTimer>
#include <QWebEngineProfile>

void THeaderInterceptor::setHeader(const QString &name, const QString &value)
{
    const bool valid = !name.isEmpty() && !value.isEmpty() && TChromium::CustomHeaderProblem(name, value).isEmpty();
    QMutexLocker locker(&m_lock);
    m_name = valid ? name.toLatin1() : QByteArray();
    m_value = valid ? value.toUtf8() : QByteArray();
}

void THeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    QMutexLocker locker(&m_lock);
    if (!m_name.isEmpty())
        info.setHttpHeader(m_name, m_value);
}

void TChromium::setCustomHeader(const QString &name, const QString &value)
{
    m_customHeaderName = name;
    m_customHeaderValue = value;
    if (m_headerInterceptor)
        m_headerInterceptor->setHeader(name, value);
}

void TChromium::setUpProxy()
{
    if (m_headerInterceptor || !EngineApp || !EngineApp->Profile())
        return;
    m_headerInterceptor = new THeaderInterceptor(this);
    m_headerInterceptor->setHeader(m_customHeaderName, m_customHeaderValue);
    EngineApp->Profile()->setUrlRequestInterceptor(m_headerInterceptor);
    // What the engine was started with is what is in force.
    m_proxyInForce = m_proxy = ProxySwitches::fromSwitches(EngineApp->EngineSwitchesInForce());
    m_proxyFromSwitches = !ProxySwitches::forSettings(m_proxyInForce).isEmpty();
}

void TChromium::connectProxyAuthentication(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &) {
                // Once per address: asked again for the same one, the proxy refused them, and
                // answering the same again would go round for ever.
                if (m_proxyInForce.type != ptFixedServers || m_proxyInForce.username.isEmpty()
                    || m_proxyAuthAnswered.contains(url))
                    return;
                if (m_proxyAuthAnswered.size() > 1000)
                    m_proxyAuthAnswered.clear();
                m_proxyAuthAnswered.insert(url);
                authenticator->setUser(m_proxyInForce.username);
                authenticator->setPassword(m_proxyInForce.password);
            });
}

TChromium::TProxyUpdate TChromium::UpdatePreferences()
{
    if (!Initialized())
        return TProxyUpdate::Applied;
    for (Browser *browser : std::as_const(m_browsers))
        applyPreferences(browser->page);
    TProxySettings sameProxy = m_proxy;
    sameProxy.username = m_proxyInForce.username;
    sameProxy.password = m_proxyInForce.password;
    if (sameProxy == m_proxyInForce) {
        // New credentials for the proxy in force answer its next question.
        if (!(m_proxy == m_proxyInForce))
            m_proxyAuthAnswered.clear();
        m_proxyInForce = m_proxy;
        return TProxyUpdate::Applied;
    }
    // Switches given at start-up outrank anything set while the engine runs.
    if (!m_proxy.appliesAtRunTime() || m_proxyFromSwitches)
        return TProxyUpdate::NeedsRestart;

    switch (m_proxy.type) {
    case ptSystem:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case ptFixedServers:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            m_proxy.scheme == psSOCKS5 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, m_proxy.server,
            quint16(m_proxy.port)));
        break;
    default:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        break;
    }
    m_proxyInForce = m_proxy;
    m_proxyAuthAnswered.clear();
    nudgeProxyConfiguration();
    return TProxyUpdate::Applied;
}

void TChromium::RevertProxyToInForce()
{
    m_proxy = m_proxyInForce;
}

QStringList TChromium::ProxySwitches() const
{
    return ProxySwitches::forSettings(m_proxy);
}

void TChromium::nudgeProxyConfiguration()
{
    // The engine looks at a changed proxy only when a request asks for one, and that request still
    // goes the old way. Two throwaway requests for a name that exists nowhere (the engine skips
    // loopback addresses before it looks at the proxy): the first makes the engine take the
    // change, the second comes after it. The user's next page waits for them, so it uses the
    // new proxy.
    if (!m_proxyNudge) {
        m_proxyNudge = new QWebEnginePage(EngineApp->Profile(), this);
        connect(m_proxyNudge, &QWebEnginePage::loadFinished, this, [this] {
            if (m_proxyNudgesLeft > 0)
                nudgeOnce();
            else
                proxySettled();
        });
    }
    m_proxySettling = true;
    m_proxyNudgesLeft = 2;
    nudgeOnce();
    // Never strands a navigation if the engine does not answer.
    QTimer::singleShot(5000, this, &TChromium::proxySettled);
}

void TChromium::nudgeOnce()
{
    static int nudges = 0;
    --m_proxyNudgesLeft;
    m_proxyNudge->load(QUrl(QStringLiteral("http://proxy-settle.invalid/%1").arg(++nudges)));
}

void TChromium::proxySettled()
{
    if (!m_proxySettling)
        return;
    m_proxySettling = false;
    m_proxyNudgesLeft = 0;
    if (!m_deferredLoad.isEmpty())
        LoadURL(std::exchange(m_deferredLoad, QString()));
}
