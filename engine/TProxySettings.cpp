/*
 * Compares proxy settings field by field and tells which of them can change without a restart.
 */
#include "engine/TProxySettings.h"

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
    // Auto-detection and scripts end here, as does any unlisted number, since type is a plain int.
    default:
        return false;
    }
}
