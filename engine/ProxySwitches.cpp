/*
 * Translates proxy settings into Chromium switches and back, and checks the fields they are made
 * from. problem runs the field checks, and forSettings gives no switches for settings that fail
 * them. In the other direction read picks the one proxy mode a list of switches amounts to, and
 * fromSwitches turns that into settings. replaced exchanges the proxy switches in a list of flags,
 * which a restart with another proxy relies on.
 */
#include "engine/ProxySwitches.h"

#include "engine/EngineSwitches.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace ProxySwitches {

namespace {

const QString ProxyServer = QStringLiteral("--proxy-server");
const QString BypassList = QStringLiteral("--proxy-bypass-list");
const QString PacUrl = QStringLiteral("--proxy-pac-url");
const QString AutoDetect = QStringLiteral("--proxy-auto-detect");
const QString NoProxy = QStringLiteral("--no-proxy-server");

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
    // A name that toAce cannot convert comes back empty and is refused. The pattern allows a label
    // 63 characters (1 + 61 + 1), with no '-' at either end.
    const QByteArray ace = QUrl::toAce(text);
    return !ace.isEmpty() && name.match(QString::fromLatin1(ace)).hasMatch();
}

// The address as the engine is given it: an IPv6 address in brackets.
QString hostForSwitch(const QString &server)
{
    QHostAddress address;
    // Without brackets the port that forSettings adds could not be told from the address. A
    // bracketed address, an IPv4 address or a host name is returned as it is.
    if (!server.startsWith(QLatin1Char('[')) && address.setAddress(server)
        && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QLatin1Char('[') + server + QLatin1Char(']');
    return server;
}

QStringList byPassEntries(const QString &list)
{
    // Skipping empty parts is not enough, since a part made of blanks becomes empty only once it
    // is trimmed; the last filter drops those. "a.com; ,b.com" gives "a.com" and "b.com".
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
    // An empty result means no problem, here and in the checks below. A server that is required
    // but empty fails both tests and is reported.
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
    // file and data addresses need no host. White space is looked for in the text as typed,
    // because it separates switches in the flags string.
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

QString problem(const TProxySettings &settings)
{
    // All three fields are checked whatever the type; the type only decides which may not be
    // empty. A malformed script URL is thus reported even with fixed servers.
    QString found = serverProblem(settings.server, settings.type == ptFixedServers);
    if (found.isEmpty())
        found = scriptUrlProblem(settings.scriptUrl, settings.type == ptPacScript);
    if (found.isEmpty())
        found = byPassListProblem(settings.byPassList);
    return found;
}

bool isProxySwitch(const QString &sw)
{
    for (const QString &name : {ProxyServer, BypassList, PacUrl, AutoDetect, NoProxy})
        if (sw == name || sw.startsWith(name + QLatin1Char('=')))
            return true;
    return false;
}

QStringList forSettings(const TProxySettings &settings)
{
    // Every value is a checked one: no field's text can become a switch of its own.
    if (!problem(settings).isEmpty())
        return {};
    // Settings that fail the check give the same empty list as direct and system ones, so a caller
    // that must tell them apart asks problem first.
    switch (settings.type) {
    case ptAutodetect:
        return {AutoDetect};
    case ptSystem:
        return {}; // decided while the engine runs
    case ptFixedServers: {
        const QString prefix = settings.scheme == psSOCKS4 ? QStringLiteral("socks4://")
            : settings.scheme == psSOCKS5                  ? QStringLiteral("socks5://")
                                                            : QString();
        QStringList switches = {ProxyServer + QLatin1Char('=') + prefix + hostForSwitch(settings.server)
                                + QLatin1Char(':') + QString::number(settings.port)};
        const QStringList bypass = byPassEntries(settings.byPassList);
        if (!bypass.isEmpty())
            switches << BypassList + QLatin1Char('=') + bypass.join(QLatin1Char(';'));
        return switches;
    }
    case ptPacScript:
        return {PacUrl + QLatin1Char('=') + normalizedScriptUrl(settings.scriptUrl)};
    default:
        // Direct: no switch, so the program can still change the proxy while it runs.
        return {};
    }
}

TEngineProxy read(const QStringList &switches)
{
    // The engine's own precedence among its proxy switches; a switch counts with or without a value.
    TEngineProxy proxy;
    // The first switch found in this order wins: next to --no-proxy-server a --proxy-server is
    // ignored. The tests use isNull, not isEmpty, so value has to keep an absent switch (null)
    // apart from one without a value.
    if (!EngineSwitches::value(switches, NoProxy).isNull()) {
        proxy.mode = TEngineProxy::Direct;
    } else if (const QString pac = EngineSwitches::value(switches, PacUrl); !pac.isNull()) {
        proxy.mode = TEngineProxy::PacScript;
        proxy.value = pac;
    } else if (!EngineSwitches::value(switches, AutoDetect).isNull()) {
        proxy.mode = TEngineProxy::AutoDetect;
    } else if (const QString server = EngineSwitches::value(switches, ProxyServer); !server.isNull()) {
        proxy.mode = TEngineProxy::FixedServers;
        proxy.value = server;
        proxy.bypassList = EngineSwitches::value(switches, BypassList);
    }
    return proxy;
}

TProxySettings fromSwitches(const QStringList &switches)
{
    const TEngineProxy proxy = read(switches);
    TProxySettings settings;
    switch (proxy.mode) {
    case TEngineProxy::PacScript:
        settings.type = ptPacScript;
        settings.scriptUrl = proxy.value;
        break;
    case TEngineProxy::AutoDetect:
        settings.type = ptAutodetect;
        break;
    case TEngineProxy::FixedServers: {
        settings.type = ptFixedServers;
        const QUrl url(proxy.value.contains(QStringLiteral("://")) ? proxy.value : QStringLiteral("http://") + proxy.value);
        settings.scheme = url.scheme() == QLatin1String("socks4") ? psSOCKS4
            : url.scheme() == QLatin1String("socks5")             ? psSOCKS5
                                                                  : psHTTP;
        // host() gives an IPv6 address without its brackets; hostForSwitch puts them back.
        settings.server = url.host();
        settings.port = url.port(80);
        settings.byPassList = proxy.bypassList;
        break;
    }
    default:
        break;
    }
    return settings;
}

QStringList replaced(const QStringList &flags, const QStringList &replacement)
{
    QStringList result;
    // The other switches keep their order and the new ones go to the end. An empty replacement
    // leaves no proxy switch at all.
    for (const QString &sw : flags)
        if (!isProxySwitch(sw))
            result << sw;
    return result + replacement;
}

} // namespace ProxySwitches
