/*
 * Works out the engine's proxy preference, as a dictionary, from the proxy in force. fromEngine
 * asks the engine's switches first and turns to Qt's application proxy only when they settle no
 * mode; mode and fixedServers build the dictionary for either source.
 */
#include "engine/ProxyPreference.h"

#include "engine/ProxySwitches.h"

namespace ProxyPreference {

namespace {

TPrefValue mode(const QString &name)
{
    TPrefValue proxy = TPrefValue::dictionary();
    proxy.insert(QStringLiteral("mode"), name);
    return proxy;
}

TPrefValue fixedServers(const QString &server, const QString &bypassList = QString())
{
    TPrefValue proxy = mode(QStringLiteral("fixed_servers"));
    proxy.insert(QStringLiteral("server"), server);
    // Without a bypass list the key is left out instead of being stored empty.
    if (!bypassList.isEmpty())
        proxy.insert(QStringLiteral("bypass_list"), bypassList);
    return proxy;
}

QString hostAndPort(const QNetworkProxy &proxy)
{
    // A colon in the host means IPv6, and brackets keep its colons apart from the port's: "::1"
    // with port 8080 becomes "[::1]:8080".
    const QString host = proxy.hostName().contains(QLatin1Char(':'))
        ? QLatin1Char('[') + proxy.hostName() + QLatin1Char(']') : proxy.hostName();
    return host + QLatin1Char(':') + QString::number(proxy.port());
}

} // namespace

TPrefValue fromEngine(const QStringList &engineSwitches, const QNetworkProxy &applicationProxy,
                      bool usesSystemConfiguration)
{
    const ProxySwitches::TEngineProxy switched = ProxySwitches::read(engineSwitches);
    // Each mode but None returns from here, so the application proxy cannot override a switch.
    switch (switched.mode) {
    case ProxySwitches::TEngineProxy::Direct:
        return mode(QStringLiteral("direct"));
    case ProxySwitches::TEngineProxy::PacScript: {
        TPrefValue proxy = mode(QStringLiteral("pac_script"));
        proxy.insert(QStringLiteral("pac_url"), switched.value);
        return proxy;
    }
    case ProxySwitches::TEngineProxy::AutoDetect:
        return mode(QStringLiteral("auto_detect"));
    case ProxySwitches::TEngineProxy::FixedServers:
        return fixedServers(switched.value, switched.bypassList);
    case ProxySwitches::TEngineProxy::None:
        break;
    }

    // Without switches Qt WebEngine follows the application proxy.
    switch (applicationProxy.type()) {
    case QNetworkProxy::HttpProxy:
        return fixedServers(hostAndPort(applicationProxy));
    case QNetworkProxy::Socks5Proxy:
        return fixedServers(QStringLiteral("socks5://") + hostAndPort(applicationProxy));
    case QNetworkProxy::HttpCachingProxy:
        // Used for plain http only.
        return fixedServers(QStringLiteral("http=") + hostAndPort(applicationProxy));
    case QNetworkProxy::DefaultProxy:
        // Only here can the answer be "system"; without system configuration a default proxy ends
        // as "direct", like the types not listed.
        if (usesSystemConfiguration)
            return mode(QStringLiteral("system"));
        break;
    default:
        break;
    }
    return mode(QStringLiteral("direct"));
}

} // namespace ProxyPreference
