#pragma once
// The proxy settings of the browser component and the Chromium switches that carry them into an
// engine started anew: the kinds of proxy the engine takes only when it starts (SOCKS4, PAC
// scripts, auto-detection, a bypass list). Pure functions; any thread.

#include <QString>
#include <QStringList>

enum TCefProxyType { ptDirect, ptAutodetect, ptSystem, ptFixedServers, ptPacScript };
enum TCefProxyScheme { psHTTP, psSOCKS4, psSOCKS5 };

struct TProxySettings {
    int type = ptDirect;
    TCefProxyScheme scheme = psHTTP;
    QString server;
    int port = 80;
    QString username;
    QString password; // never on a command line, in the environment or in a log
    QString scriptUrl;
    QString byPassList;

    bool operator==(const TProxySettings &other) const;
    // True when the engine can take these settings while it runs (direct, system, HTTP or SOCKS5
    // servers without a bypass list).
    bool appliesAtRunTime() const;
};

namespace ProxySwitches {

// Why a field cannot be used (naming it), or empty when it can. A server is a host name or an
// address; a script URL an absolute http, https, file or data address; a bypass list host
// patterns separated by ';' or ','. required: the proxy type needs the field.
QString serverProblem(const QString &server, bool required);
QString scriptUrlProblem(const QString &url, bool required);
QString byPassListProblem(const QString &list);
// The first problem of the settings' fields, in the dialog's order, or empty.
QString problem(const TProxySettings &settings);

// The engine's switches for settings, one element each, from checked fields only (none when a
// field has a problem); the password and user name are never among them.
QStringList forSettings(const TProxySettings &settings);
// True for the engine's proxy switches (--proxy-server, --proxy-pac-url, ...).
bool isProxySwitch(const QString &sw);
// The settings the switches describe; settings the switches cannot carry keep their defaults.
TProxySettings fromSwitches(const QStringList &switches);
// flags with every proxy switch removed and replacement appended.
QStringList replaced(const QStringList &flags, const QStringList &replacement);
// Splits QTWEBENGINE_CHROMIUM_FLAGS the way the engine does (double quotes group), and joins back:
// a value with blanks is quoted; a switch with a double quote cannot be written so that the engine
// reads it back as one, and is left out.
QStringList split(const QString &flags);
QString join(const QStringList &switches);

} // namespace ProxySwitches
