/*
 * Translates proxy settings into the engine's command-line switches and back, and edits the flag
 * string that carries them. split() turns such a string into single switches, replaced() exchanges
 * the proxy ones among them, and join() writes the string again. The way through switches loses
 * some settings: user name and password are not written, and the system proxy reads back as
 * direct.
 */
#include "engine/TProxySwitches.h"

#include <QUrl>

bool TProxySettings::operator==(const TProxySettings &o) const
{
    return type == o.type && scheme == o.scheme && server == o.server && port == o.port && username == o.username
        && password == o.password && scriptUrl == o.scriptUrl && byPassList == o.byPassList;
}

bool TProxySettings::appliesAtRunTime() const
{
    switch (type) {
    case ptDirect:
    case ptSystem:
        return true;
    case ptFixedServers:
        return scheme != psSOCKS4 && byPassList.isEmpty();
    default:
        return false;
    }
}

namespace ProxySwitches {

namespace {

const QString ProxyServer = QStringLiteral("--proxy-server");
const QString BypassList = QStringLiteral("--proxy-bypass-list");
const QString PacUrl = QStringLiteral("--proxy-pac-url");
const QString AutoDetect = QStringLiteral("--proxy-auto-detect");
const QString NoProxy = QStringLiteral("--no-proxy-server");

// Matches the bare name or the name followed by '=', so a longer switch that merely begins the
// same way is kept.
bool isProxySwitch(const QString &sw)
{
    for (const QString &name : {ProxyServer, BypassList, PacUrl, AutoDetect, NoProxy})
        if (sw == name || sw.startsWith(name + QLatin1Char('=')))
            return true;
    return false;
}

// The last occurrence wins. A missing switch and one with an empty value both give an empty
// string.
QString valueOf(const QStringList &switches, const QString &name)
{
    QString value;
    for (const QString &sw : switches)
        if (sw.startsWith(name + QLatin1Char('=')))
            value = sw.mid(name.size() + 1);
    return value;
}

} // namespace

QStringList forSettings(const TProxySettings &settings)
{
    switch (settings.type) {
    case ptAutodetect:
        return {AutoDetect};
    case ptSystem:
        return {}; // decided while the engine runs
    case ptFixedServers: {
        const QString prefix = settings.scheme == psSOCKS4 ? QStringLiteral("socks4://")
            : settings.scheme == psSOCKS5                  ? QStringLiteral("socks5://")
                                                            : QString();
        QStringList switches = {ProxyServer + QLatin1Char('=') + prefix + settings.server + QLatin1Char(':')
                                + QString::number(settings.port)};
        if (!settings.byPassList.isEmpty())
            switches << BypassList + QLatin1Char('=') + settings.byPassList;
        return switches;
    }
    case ptPacScript:
        return {PacUrl + QLatin1Char('=') + settings.scriptUrl};
    default:
        // Direct: no switch, so the program can still change the proxy while it runs.
        return {};
    }
}

// Where several kinds are present, the order of the tests decides: no proxy, then script, then
// auto-detection, then fixed server. With none of them the defaults stay, which mean direct.
TProxySettings fromSwitches(const QStringList &switches)
{
    TProxySettings settings;
    const QString pac = valueOf(switches, PacUrl);
    const QString server = valueOf(switches, ProxyServer);
    if (switches.contains(NoProxy)) {
        settings.type = ptDirect;
    } else if (!pac.isEmpty()) {
        settings.type = ptPacScript;
        settings.scriptUrl = pac;
    } else if (switches.contains(AutoDetect)) {
        settings.type = ptAutodetect;
    } else if (!server.isEmpty()) {
        settings.type = ptFixedServers;
        const QUrl url(server.contains(QStringLiteral("://")) ? server : QStringLiteral("http://") + server);
        settings.scheme = url.scheme() == QLatin1String("socks4") ? psSOCKS4
            : url.scheme() == QLatin1String("socks5")             ? psSOCKS5
                                                                  : psHTTP;
        settings.server = url.host();
        // 80 stands in when the switch names no port.
        settings.port = url.port(80);
        settings.byPassList = valueOf(switches, BypassList);
    }
    return settings;
}

// Drops the proxy switches and keeps the others in their order, with the replacement at the end.
// An empty replacement just removes them.
QStringList replaced(const QStringList &flags, const QStringList &replacement)
{
    QStringList result;
    for (const QString &sw : flags)
        if (!isProxySwitch(sw))
            result << sw;
    return result + replacement;
}

// Splits at blanks outside quotes and drops the quote characters: --a="x y" --b gives "--a=x y"
// and "--b". A quote left open runs to the end of the string.
QStringList split(const QString &flags)
{
    QStringList switches;
    QString current;
    bool quoted = false, started = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Keeps a quoted empty string as a switch of its own, although current is still empty.
            started = true;
        } else if (c.isSpace() && !quoted) {
            if (started)
                switches << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        switches << current;
    return switches;
}

// Writes switches so that split() can take them apart again: "--a=x y" becomes --a="x y". Quotes
// go only around a value after '='; a switch without one is written as it is.
QString join(const QStringList &switches)
{
    QStringList parts;
    for (const QString &sw : switches) {
        const int eq = sw.indexOf(QLatin1Char('='));
        // A value with blanks is quoted as a whole, as the engine reads it.
        parts << (eq > 0 && sw.contains(QLatin1Char(' ')) ? sw.left(eq + 1) + QLatin1Char('"') + sw.mid(eq + 1)
                                                                 + QLatin1Char('"')
                                                           : sw);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace ProxySwitches
