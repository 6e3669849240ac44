#pragma once
// The preferences dialog's edit of the proxy and the custom header, checked and written field by
// field in the dialog's order: type, server, port, user name and password, script URL, bypass
// list, header, scheme. The first field that cannot be used stops there with its problem, the
// fields before it written. Pure; any thread.

#include "engine/network/TProxySettings.h"

#include <QString>

struct TPreferencesEdit {
    TProxySettings proxy; // what to record: every field, or those before the one at fault
    QString problem;      // empty when every field, the header's included, can be used
};

namespace ProxyEdit {

// edited's fields written over recorded; the port as the dialog's text gives it.
TPreferencesEdit write(const TProxySettings &recorded, const TProxySettings &edited, const QString &portText,
                       const TCustomHeader &header);

} // namespace ProxyEdit
