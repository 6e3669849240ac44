/*
 * Settles an origin by its scheme alone where it can, and looks at the host only for http and ws.
 */
#include "engine/network/TrustworthyOrigin.h"

#include <QHostAddress>

bool TrustworthyOrigin::isTrustworthy(const QUrl &origin)
{
    const QString scheme = origin.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss") || scheme == QLatin1String("file")
        || scheme == QLatin1String("qrc"))
        return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("ws"))
        return false;
    const QString host = origin.host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    // Parses a literal address without a name lookup; any other host name gives a null address, so
    // false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
