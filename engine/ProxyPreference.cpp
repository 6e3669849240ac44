#include "engine/ProxyPreference.h"

#include <QProcess>

namespace ProxyPreference {

namespace {

// "--name=value" of the last such switch; null when absent, empty for a bare "--name".
QString switchValue(const QStringList &switches, const QString &name)
{
    QString found;
    for (const QString &sw : switches) {
        if (sw == name)
            found = QLatin1String("");
        else if (sw.startsWith(name + QLatin1Char('=')))
            found = sw.mid(name.size() + 1);
    }
    return found;
}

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
    // Chromium's own precedence among its proxy switches.
    if (!switchValue(engineSwitches, QStringLiteral("--no-proxy-server")).isNull())
        return mode(QStringLiteral("direct"));
    const QString pacUrl = switchValue(engineSwitches, QStringLiteral("--proxy-pac-url"));
    if (!pacUrl.isNull()) {
        TPrefValue proxy = mode(QStringLiteral("pac_script"));
        proxy.insert(QStringLiteral("pac_url"), pacUrl);
        return proxy;
    }
    if (!switchValue(engineSwitches, QStringLiteral("--proxy-auto-detect")).isNull())
        return mode(QStringLiteral("auto_detect"));
    const QString server = switchValue(engineSwitches, QStringLiteral("--proxy-server"));
    if (!server.isNull())
        return fixedServers(server, switchValue(engineSwitches, QStringLiteral("--proxy-bypass-list")));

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
        if (usesSystemConfiguration)
            return mode(QStringLiteral("system"));
        break;
    default:
        break;
    }
    return mode(QStringLiteral("direct"));
}

QStringList engineSwitches()
{
    return QProcess::splitCommand(QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

} // namespace ProxyPreference
