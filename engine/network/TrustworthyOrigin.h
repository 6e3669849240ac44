#pragma once
// Whether a site is a secure context, as browsers decide it: what only such a site may ask for
// (notifications) is not even asked of another.

#include <QUrl>

namespace TrustworthyOrigin {

// https and wss, local files and the program's own resources, and the loopback host by any name
// (localhost, *.localhost, 127.0.0.0/8, ::1).
bool isTrustworthy(const QUrl &origin);

} // namespace TrustworthyOrigin
