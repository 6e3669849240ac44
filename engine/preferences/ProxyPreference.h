#pragma once
// The engine's "proxy" preference, in Chromium's shape: a dictionary with "mode" (the proxy type's
// name in ProxyKinds; fixed servers with "server" and "bypass_list", a PAC script with "pac_url"),
// as the engine decides it: proxy switches it started with come first, then Qt's application proxy.

#include "engine/preferences/TPrefValue.h"

#include <QNetworkProxy>
#include <QStringList>

namespace ProxyPreference {

TPrefValue fromEngine(const QStringList &engineSwitches, const QNetworkProxy &applicationProxy,
                      bool usesSystemConfiguration);

} // namespace ProxyPreference
