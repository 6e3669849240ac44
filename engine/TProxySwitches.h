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

// The engine's switches for settings (the password and user name are not among them).
QStringList forSettings(const TProxySettings &settings);
// The settings the switches describe; settings the switches cannot carry keep their defaults.
TProxySettings fromSwitches(const QStringList &switches);
// flags with every proxy switch removed and replacement appended.
QStringList replaced(const QStringList &flags, const QStringList &replacement);
// Splits QTWEBENGINE_CHROMIUM_FLAGS the way the engine does (double quotes group), and joins back.
QStringList split(const QString &flags);
QString join(const QStringList &switches);

} // namespace ProxySwitches
