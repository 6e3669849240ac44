#pragma once
// What the status bar says of a load that failed. UI thread.

#include <QString>

namespace LoadErrors {

// "<what went wrong, naming the host>: <address> (<the engine's error name>)", from loadFailed's
// arguments: the name without the engine's "net::", as its error page shows it; no parenthesis when
// the engine gave none.
QString statusText(int errorCode, const QString &errorText, const QString &failedUrl);

} // namespace LoadErrors
