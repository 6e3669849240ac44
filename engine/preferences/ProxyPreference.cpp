#include "engine/preferences/ProxyPreference.h"

#include "engine/network/ProxySwitches.h"

namespace ProxyPreference {

namespace {

TPrefValue mode(ProxyType type)
{
    TPrefValue proxy = TPrefValue::dictionary();
    proxy.insert(QStringLiteral("mode"), QString::fromLatin1(ProxyKinds::of(type).mode));
    return proxy;
}

TPrefValue fixedServers(const QString &server, const QString &bypassList = QString())
{
    TPrefValue proxy = mode(ProxyType::FixedServers);
    proxy.insert(QStringLiteral("server"), server);
    if (!bypassList.isEmpty())
        proxy.insert(QStringLiteral("bypass_list"), bypassList);
    return proxy;
}

QString hostAndPort(const QNetworkProxy &proxy)
{
    const QString host = proxy.hostName().contains(QLatin1Char(':'))
        ? QLatin1Char('[') + proxy.hostName() + QLatin1Char(']') : proxy.hostName();
    return host + QLatin1Char(':') + QString::number(proxy.port());
}

} // namespace

TPrefValue fromEngine(const QStringList &engineSwitches, const QNetworkProxy &applicationProxy,
                      bool usesSystemConfiguration)
{
    const ProxySwitches::TEngineProxy switched = ProxySwitches::read(engineSwitches);
    if (switched.type) {
        switch (*switched.type) {
        case ProxyType::PacScript: {
            TPrefValue proxy = mode(ProxyType::PacScript);
            proxy.insert(QStringLiteral("pac_url"), switched.value);
            return proxy;
        }
        case ProxyType::FixedServers:
            return fixedServers(switched.value, switched.bypassList);
        case ProxyType::Direct:
        case ProxyType::AutoDetect:
        case ProxyType::System:
            return mode(*switched.type);
        }
    }

    // Without switches Qt WebEngine follows the application proxy.
    if (applicationProxy.type() == QNetworkProxy::HttpCachingProxy) // used for plain http only
        return fixedServers(QStringLiteral("http=") + hostAndPort(applicationProxy));
    if (const TProxySchemeKind *scheme = ProxyKinds::takenAtRunTime(applicationProxy.type()))
        return fixedServers(ProxyKinds::serverText(scheme->scheme, hostAndPort(applicationProxy)));
    if (applicationProxy.type() == QNetworkProxy::DefaultProxy && usesSystemConfiguration)
        return mode(ProxyType::System);
    return mode(ProxyType::Direct);
}

} // namespace ProxyPreference
