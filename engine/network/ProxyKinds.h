#pragma once
// The kinds of proxy the program knows, one row each: the proxy types the preferences dialog offers,
// and the schemes a fixed server speaks. The dialog's lists, the engine's switches, what the running
// engine is given and the "proxy" preference's text all read these rows; a new kind is a row here,
// plus what the engine does with it. Pure; any thread.

#include <QFlags>
#include <QNetworkProxy>
#include <QString>

#include <vector>

enum class ProxyType { Direct, AutoDetect, System, FixedServers, PacScript };
enum class ProxyScheme { Http, Socks4, Socks5 };

// The dialog's proxy fields.
enum class ProxyField {
    Scheme = 0x01,
    Server = 0x02,
    Port = 0x04,
    Credentials = 0x08, // the user name and password that answer the proxy's password question
    ScriptUrl = 0x10,
    ByPassList = 0x20,
};
Q_DECLARE_FLAGS(ProxyFields, ProxyField)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProxyFields)

struct TProxyTypeKind {
    ProxyType type;
    const char *caption;    // in the dialog's type list; translated under "ProxyKinds"
    const char *mode;       // Chromium's name for it in the "proxy" preference
    const char *switchName; // the engine's switch for it; null: none
    ProxyFields fields;     // the fields it uses; a server or a script URL it uses must be given
    bool atStartOnly;       // the engine takes it only when it starts
};

struct TProxySchemeKind {
    ProxyScheme scheme;
    const char *urlScheme; // as Chromium writes it before a server: "socks5://host:port"
    const char *caption;   // in the dialog's scheme list; never translated
    ProxyFields fields;    // the fields a server of this scheme uses
    // What the running engine is given for it; NoProxy: it takes the scheme only when it starts.
    QNetworkProxy::ProxyType runTime;

    bool atStartOnly() const { return runTime == QNetworkProxy::NoProxy; }
};

namespace ProxyKinds {

// Every row, in the dialog's order.
const std::vector<TProxyTypeKind> &types();
const std::vector<TProxySchemeKind> &schemes();
const TProxyTypeKind &of(ProxyType type);
const TProxySchemeKind &of(ProxyScheme scheme);

// True when the type cannot do without the field: a server or a script URL it uses.
bool needs(ProxyType type, ProxyField field);

// The scheme Chromium writes as urlScheme, or the one the running engine is given as that proxy;
// null for none.
const TProxySchemeKind *named(const QString &urlScheme);
const TProxySchemeKind *takenAtRunTime(QNetworkProxy::ProxyType runTime);
// Chromium's scheme for a server written without one.
extern const char *const ImpliedUrlScheme;
// A server as Chromium writes it: "host:port" behind the scheme, which is left out where implied.
QString serverText(ProxyScheme scheme, const QString &hostAndPort);

} // namespace ProxyKinds
