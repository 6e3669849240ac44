#pragma once
// The Chromium switches that carry the browser component's proxy settings into an engine started
// anew (the kinds of proxy the engine takes only when it starts: SOCKS4, PAC scripts,
// auto-detection, a bypass list), and the one reading of the proxy switches an engine started
// with. Pure functions; any thread.

#include "engine/network/TProxySettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ProxySwitches {

// Why a field cannot be used (naming it), or empty when it can. A server is a host name or an
// address; a script URL an absolute http, https, file or data address; a bypass list host
// patterns separated by ';' or ','. required: the proxy type needs the field.
QString serverProblem(const QString &server, bool required);
QString scriptUrlProblem(const QString &url, bool required);
QString byPassListProblem(const QString &list);
// Why the settings' field cannot be used (the checks above), or empty; empty for a field with
// no check.
QString fieldProblem(const TProxySettings &settings, ProxyField field);
// The fields a proxy's text is written in, in the dialog's order (the type and scheme are chosen
// from lists).
extern const ProxyField TextFields[5];
// The first problem of the settings' fields, in the dialog's order, or empty.
QString problem(const TProxySettings &settings);

// The proxy an engine starts with. Its proxy switches outrank everything else; without them, the
// system's proxy when a restart carried that choice over, and direct connections otherwise.
struct TStartProxy {
    TProxySettings settings;
    bool fromSwitches = false; // the engine started with proxy switches
};
TStartProxy atStart(const QStringList &switches, bool systemProxyCarried);

// The engine's switches for settings, one element each, from checked fields only (none when a
// field has a problem); the password and user name are never among them.
QStringList forSettings(const TProxySettings &settings);
// True for the engine's proxy switches (--proxy-server, --proxy-pac-url, ...).
bool isProxySwitch(const QString &sw);
// What the engine makes of the proxy switches it starts with: the one that wins by the engine's
// precedence, its value as written (a PAC address, or servers such as "socks4://host:1080" or
// "http=a:80;https=b:443"), and the bypass list that goes with servers.
struct TEngineProxy {
    std::optional<ProxyType> type; // none: no proxy switch
    QString value;
    QString bypassList;
};
TEngineProxy read(const QStringList &switches);
// The settings the switches describe; settings the switches cannot carry keep their defaults.
TProxySettings fromSwitches(const QStringList &switches);
// flags with every proxy switch removed and replacement appended.
QStringList replaced(const QStringList &flags, const QStringList &replacement);

} // namespace ProxySwitches
