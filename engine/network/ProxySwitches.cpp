#include "engine/network/ProxySwitches.h"

#include "engine/base/EngineSwitches.h"

#include <QCoreApplication>

#include <algorithm>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace ProxySwitches {

namespace {

const QString BypassList = QStringLiteral("--proxy-bypass-list");

QString switchOf(ProxyType type)
{
    return QLatin1String(ProxyKinds::of(type).switchName);
}

bool isAddress(const QString &text)
{
    const QString bare = text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))
        ? text.mid(1, text.size() - 2) : text;
    QHostAddress address;
    return address.setAddress(bare) && (bare == text || address.protocol() == QAbstractSocket::IPv6Protocol);
}

bool isHostName(const QString &text)
{
    // Labels of letters, digits, '-' and '_' (internal names have them); an international name in
    // its ASCII form.
    static const QRegularExpression name(QStringLiteral(
        "\\A(?=.{1,253}\\z)[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?"
        "(?:\\.[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?)*\\.?\\z"));
    const QByteArray ace = QUrl::toAce(text);
    return !ace.isEmpty() && name.match(QString::fromLatin1(ace)).hasMatch();
}

// The address as the engine is given it: an IPv6 address in brackets.
QString hostForSwitch(const QString &server)
{
    QHostAddress address;
    if (!server.startsWith(QLatin1Char('[')) && address.setAddress(server)
        && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QLatin1Char('[') + server + QLatin1Char(']');
    return server;
}

QStringList byPassEntries(const QString &list)
{
    return list.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)
        .replaceInStrings(QRegularExpression(QStringLiteral("^\\s+|\\s+$")), QString())
        .filter(QRegularExpression(QStringLiteral(".")));
}

QString normalizedScriptUrl(const QString &url)
{
    return QUrl(url, QUrl::StrictMode).toString(QUrl::FullyEncoded);
}

} // namespace

QString serverProblem(const QString &server, bool required)
{
    if ((server.isEmpty() && !required) || isAddress(server) || isHostName(server))
        return {};
    return QCoreApplication::translate("ProxySwitches",
                                       "'%1' is not a valid proxy server: give a host name or an IP address")
        .arg(server);
}

QString scriptUrlProblem(const QString &url, bool required)
{
    if (url.isEmpty() && !required)
        return {};
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    const bool network = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool local = scheme == QLatin1String("file") || scheme == QLatin1String("data");
    if (parsed.isValid() && !url.contains(QRegularExpression(QStringLiteral("[\\s\"]")))
        && ((network && !parsed.host().isEmpty()) || local))
        return {};
    return QCoreApplication::translate("ProxySwitches",
                                       "'%1' is not a valid script URL: give an address such as "
                                       "http://wpad.example/proxy.pac")
        .arg(url);
}

QString byPassListProblem(const QString &list)
{
    // Chromium's rules: a host pattern with '*' wildcards, an address or address range, each with
    // an optional scheme and port, or <local> / <-loopback>.
    static const QRegularExpression entry(QStringLiteral(
        "\\A(?:[a-z][a-z0-9+.-]*://)?"
        "(?:<local>|<-loopback>|[A-Za-z0-9*_.-]+(?::\\d{1,5})?|\\[[0-9A-Fa-f:.]+\\](?::\\d{1,5})?"
        "|[0-9A-Fa-f:.]+/\\d{1,3})\\z"));
    for (const QString &item : list.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty() && !entry.match(trimmed).hasMatch())
            return QCoreApplication::translate("ProxySwitches",
                                               "'%1' is not a valid bypass list: give host patterns such as "
                                               "*.example.com or 10.0.0.0/8, separated by ';'")
                .arg(list);
    }
    return {};
}

const ProxyField TextFields[5] = {ProxyField::Server, ProxyField::Port, ProxyField::Credentials,
                                  ProxyField::ScriptUrl, ProxyField::ByPassList};

QString fieldProblem(const TProxySettings &settings, ProxyField field)
{
    switch (field) {
    case ProxyField::Server:
        return serverProblem(settings.server, ProxyKinds::needs(settings.type, field));
    case ProxyField::ScriptUrl:
        return scriptUrlProblem(settings.scriptUrl, ProxyKinds::needs(settings.type, field));
    case ProxyField::ByPassList:
        return byPassListProblem(settings.byPassList);
    default:
        return {};
    }
}

QString problem(const TProxySettings &settings)
{
    for (const ProxyField field : TextFields)
        if (QString found = fieldProblem(settings, field); !found.isEmpty())
            return found;
    return {};
}

TStartProxy atStart(const QStringList &switches, bool systemProxyCarried)
{
    TStartProxy proxy;
    proxy.fromSwitches = std::any_of(switches.begin(), switches.end(), isProxySwitch);
    proxy.settings = fromSwitches(switches);
    if (!proxy.fromSwitches && systemProxyCarried)
        proxy.settings.type = ProxyType::System;
    return proxy;
}

bool isProxySwitch(const QString &sw)
{
    const auto named = [&sw](const QString &name) { return sw == name || sw.startsWith(name + QLatin1Char('=')); };
    for (const TProxyTypeKind &kind : ProxyKinds::types())
        if (kind.switchName && named(QLatin1String(kind.switchName)))
            return true;
    return named(BypassList);
}

QStringList forSettings(const TProxySettings &settings)
{
    // Every value is a checked one: no field's text can become a switch of its own.
    if (!problem(settings).isEmpty())
        return {};
    switch (settings.type) {
    case ProxyType::AutoDetect:
        return {switchOf(settings.type)};
    case ProxyType::System:
        return {}; // decided while the engine runs
    case ProxyType::FixedServers: {
        const QString hostAndPort = hostForSwitch(settings.server) + QLatin1Char(':') + QString::number(settings.port);
        QStringList switches = {switchOf(settings.type) + QLatin1Char('=')
                                + ProxyKinds::serverText(settings.scheme, hostAndPort)};
        const QStringList bypass = byPassEntries(settings.byPassList);
        if (settings.uses(ProxyField::ByPassList) && !bypass.isEmpty())
            switches << BypassList + QLatin1Char('=') + bypass.join(QLatin1Char(';'));
        return switches;
    }
    case ProxyType::PacScript:
        return {switchOf(settings.type) + QLatin1Char('=') + normalizedScriptUrl(settings.scriptUrl)};
    case ProxyType::Direct:
        // No switch, so the program can still change the proxy while it runs.
        return {};
    }
    return {};
}

TEngineProxy read(const QStringList &switches)
{
    // The engine's own precedence among its proxy switches; a switch counts with or without a value.
    TEngineProxy proxy;
    for (ProxyType type : {ProxyType::Direct, ProxyType::PacScript, ProxyType::AutoDetect, ProxyType::FixedServers}) {
        const QString value = EngineSwitches::value(switches, switchOf(type));
        if (value.isNull())
            continue;
        proxy.type = type;
        proxy.value = value;
        if (type == ProxyType::FixedServers)
            proxy.bypassList = EngineSwitches::value(switches, BypassList);
        break;
    }
    return proxy;
}

TProxySettings fromSwitches(const QStringList &switches)
{
    const TEngineProxy proxy = read(switches);
    TProxySettings settings;
    if (!proxy.type)
        return settings;
    settings.type = *proxy.type;
    switch (*proxy.type) {
    case ProxyType::PacScript:
        settings.scriptUrl = proxy.value;
        break;
    case ProxyType::FixedServers: {
        const QUrl url(proxy.value.contains(QStringLiteral("://"))
                           ? proxy.value
                           : QLatin1String(ProxyKinds::ImpliedUrlScheme) + QStringLiteral("://") + proxy.value);
        // A scheme the program does not offer keeps the default.
        if (const TProxySchemeKind *scheme = ProxyKinds::named(url.scheme()))
            settings.scheme = scheme->scheme;
        settings.server = url.host();
        settings.port = url.port(80);
        settings.byPassList = proxy.bypassList;
        break;
    }
    case ProxyType::Direct:
    case ProxyType::AutoDetect:
    case ProxyType::System:
        break;
    }
    return settings;
}

QStringList replaced(const QStringList &flags, const QStringList &replacement)
{
    QStringList result;
    for (const QString &sw : flags)
        if (!isProxySwitch(sw))
            result << sw;
    return result + replacement;
}

} // namespace ProxySwitches
