#include "engine/network/ProxyKinds.h"

#include <QtGlobal>

namespace ProxyKinds {

namespace {

constexpr ProxyFields HttpFields = ProxyField::Server | ProxyField::Port | ProxyField::Credentials
    | ProxyField::ByPassList;
// Chromium asks no SOCKS proxy for a password.
constexpr ProxyFields SocksFields = ProxyField::Server | ProxyField::Port | ProxyField::ByPassList;

} // namespace

const char *const ImpliedUrlScheme = "http";

const std::vector<TProxyTypeKind> &types()
{
    static const std::vector<TProxyTypeKind> rows = {
        {ProxyType::Direct, QT_TRANSLATE_NOOP("ProxyKinds", "Direct"), "direct", "--no-proxy-server", {}, false},
        {ProxyType::AutoDetect, QT_TRANSLATE_NOOP("ProxyKinds", "Autodetect"), "auto_detect",
         "--proxy-auto-detect", {}, true},
        {ProxyType::System, QT_TRANSLATE_NOOP("ProxyKinds", "System"), "system", nullptr, {}, false},
        {ProxyType::FixedServers, QT_TRANSLATE_NOOP("ProxyKinds", "Fixed servers"), "fixed_servers",
         "--proxy-server", ProxyField::Scheme | HttpFields | SocksFields, false},
        {ProxyType::PacScript, QT_TRANSLATE_NOOP("ProxyKinds", "PAC script"), "pac_script", "--proxy-pac-url",
         ProxyField::ScriptUrl, true},
    };
    return rows;
}

const std::vector<TProxySchemeKind> &schemes()
{
    static const std::vector<TProxySchemeKind> rows = {
        {ProxyScheme::Http, "http", "HTTP", HttpFields, QNetworkProxy::HttpProxy},
        {ProxyScheme::Socks4, "socks4", "SOCKS4", SocksFields, QNetworkProxy::NoProxy},
        {ProxyScheme::Socks5, "socks5", "SOCKS5", SocksFields, QNetworkProxy::Socks5Proxy},
    };
    return rows;
}

const TProxyTypeKind &of(ProxyType type)
{
    for (const TProxyTypeKind &kind : types())
        if (kind.type == type)
            return kind;
    Q_ASSERT_X(false, "ProxyKinds::of", "a proxy type without its row");
    return types().front();
}

const TProxySchemeKind &of(ProxyScheme scheme)
{
    for (const TProxySchemeKind &kind : schemes())
        if (kind.scheme == scheme)
            return kind;
    Q_ASSERT_X(false, "ProxyKinds::of", "a proxy scheme without its row");
    return schemes().front();
}

bool needs(ProxyType type, ProxyField field)
{
    // A port always has a value; credentials and a bypass list may stay empty.
    return (field == ProxyField::Server || field == ProxyField::ScriptUrl) && of(type).fields.testFlag(field);
}

const TProxySchemeKind *named(const QString &urlScheme)
{
    for (const TProxySchemeKind &kind : schemes())
        if (urlScheme == QLatin1String(kind.urlScheme))
            return &kind;
    return nullptr;
}

const TProxySchemeKind *takenAtRunTime(QNetworkProxy::ProxyType runTime)
{
    for (const TProxySchemeKind &kind : schemes())
        if (!kind.atStartOnly() && kind.runTime == runTime)
            return &kind;
    return nullptr;
}

QString serverText(ProxyScheme scheme, const QString &hostAndPort)
{
    const char *urlScheme = of(scheme).urlScheme;
    if (qstrcmp(urlScheme, ImpliedUrlScheme) == 0)
        return hostAndPort;
    return QLatin1String(urlScheme) + QStringLiteral("://") + hostAndPort;
}

} // namespace ProxyKinds
