// The component's proxy and custom-header interface, kept by TProxyHandler.
#include "engine/TChromium.h"
#include "engine/TChromiumBrowser.h"

#include "engine/TProxyHandler.h"

// Writing through this reference changes the record only; apply() is asked for in
// UpdatePreferences().
TProxySettings &TChromium::proxy() { return m_proxy->recorded(); }
const TProxySettings &TChromium::proxy() const { return m_proxy->recorded(); }

QString TChromium::CustomHeaderName() const { return m_proxy->headerName(); }
QString TChromium::CustomHeaderValue() const { return m_proxy->headerValue(); }
// The handler takes the header as a pair, so each setter passes the other half along unchanged.
void TChromium::setCustomHeaderName(const QString &name) { m_proxy->setHeader(name, m_proxy->headerValue()); }
void TChromium::setCustomHeaderValue(const QString &value) { m_proxy->setHeader(m_proxy->headerName(), value); }

TChromium::TProxyUpdate TChromium::UpdatePreferences()
{
    // Before initialisation nothing is applied, and the caller is not told of a restart.
    if (!Initialized())
        return TProxyUpdate::Applied;
    // Page preferences reach every browser first, whatever the proxy's outcome turns out to be.
    for (Browser *browser : std::as_const(m_browsers))
        applyPreferences(browser->page);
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
    // Needs its own flag: ProxySwitches::forSettings() returns an empty list for the system proxy
    // and for a direct connection alike.
    state.carried.systemProxy = m_proxy->recordsSystemProxy();
    state.carried.headerName = m_proxy->headerName();
    state.carried.headerValue = m_proxy->headerValue();
    return state;
}

QStringList TChromium::ProxySwitches() const
{
    return m_proxy->switches();
}

void TChromium::RevertProxyToInForce()
{
    m_proxy->revertToInForce();
}
