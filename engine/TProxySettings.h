#pragma once
// The proxy settings of the browser component, as the preferences dialog records them. Any thread.

#include <QString>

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
