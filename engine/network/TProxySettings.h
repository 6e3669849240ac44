#pragma once
// The proxy settings and the custom header of the browser component, as the preferences dialog
// records them. Any thread.

#include "engine/network/ProxyKinds.h"

#include <QString>

struct TProxySettings {
    ProxyType type = ProxyType::Direct;
    ProxyScheme scheme = ProxyScheme::Http;
    QString server;
    int port = 80;
    QString username;
    QString password; // never on a command line, in the environment or in a log
    QString scriptUrl;
    QString byPassList;

    bool operator==(const TProxySettings &other) const;
    // True when the type uses the field, and for a fixed server its scheme too.
    bool uses(ProxyField field) const;
    // True when the engine can take these settings while it runs (direct, system, HTTP or SOCKS5
    // servers without a bypass list).
    bool appliesAtRunTime() const;
};

// What putting recorded settings in force came to. Invalid: a recorded field cannot be used
// (ProxySwitches::problem names it), and nothing was applied.
enum class TProxyUpdate { Applied, NeedsRestart, Invalid };

// Sent with every request while both parts are set (and valid).
struct TCustomHeader {
    QString name;
    QString value;
};
