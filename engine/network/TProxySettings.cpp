#include "engine/network/TProxySettings.h"

bool TProxySettings::operator==(const TProxySettings &o) const
{
    return type == o.type && scheme == o.scheme && server == o.server && port == o.port && username == o.username
        && password == o.password && scriptUrl == o.scriptUrl && byPassList == o.byPassList;
}

bool TProxySettings::uses(ProxyField field) const
{
    const ProxyFields fields = ProxyKinds::of(type).fields;
    if (!fields.testFlag(field))
        return false;
    return field == ProxyField::Scheme || !fields.testFlag(ProxyField::Scheme)
        || ProxyKinds::of(scheme).fields.testFlag(field);
}

bool TProxySettings::appliesAtRunTime() const
{
    if (ProxyKinds::of(type).atStartOnly || (uses(ProxyField::Scheme) && ProxyKinds::of(scheme).atStartOnly()))
        return false;
    // The running engine is given no bypass list.
    return !uses(ProxyField::ByPassList) || byPassList.isEmpty();
}
