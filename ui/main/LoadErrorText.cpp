// The words of a failed load for the status bar: pure, so a suite checks them without an engine.
#include "ui/main/LoadErrors.h"

#include "engine/TCefErrorCode.h"

#include <QUrl>

namespace LoadErrors {

namespace {
// The user's words for the engine's error; %1 is the host.
QString what(int errorCode)
{
    switch (errorCode) {
    case ERR_CERT_AUTHORITY_INVALID:
        return QStringLiteral("The certificate of %1 is not trusted");
    case ERR_CERT_DATE_INVALID:
        return QStringLiteral("The certificate of %1 has expired or is not yet valid");
    case ERR_CERT_COMMON_NAME_INVALID:
        return QStringLiteral("The certificate of %1 is for another site");
    case ERR_NAME_NOT_RESOLVED:
        return QStringLiteral("The site %1 was not found");
    case ERR_CONNECTION_REFUSED:
        return QStringLiteral("%1 refused the connection");
    case ERR_CONNECTION_RESET:
        return QStringLiteral("The connection to %1 was reset");
    case ERR_CONNECTION_CLOSED:
    case ERR_EMPTY_RESPONSE:
    case ERR_CONTENT_LENGTH_MISMATCH:
    case ERR_INCOMPLETE_CHUNKED_ENCODING:
        return QStringLiteral("The connection to %1 broke off");
    case ERR_TIMED_OUT:
    case ERR_CONNECTION_TIMED_OUT:
        return QStringLiteral("%1 stopped answering");
    case ERR_INTERNET_DISCONNECTED:
    case ERR_ADDRESS_UNREACHABLE:
        return QStringLiteral("%1 cannot be reached");
    default:
        if (errorCode <= ERR_CERT_BEGIN && errorCode >= ERR_CERT_END)
            return QStringLiteral("The certificate of %1 is not valid");
        return QStringLiteral("%1 could not be loaded");
    }
}
} // namespace

QString statusText(int errorCode, const QString &errorText, const QString &failedUrl)
{
    const QString host = QUrl(failedUrl).host();
    QString text = what(errorCode).arg(host.isEmpty() ? failedUrl : host) + QStringLiteral(": ") + failedUrl;
    // The engine's name for it, as its error page shows it.
    const QString name = errorText.startsWith(QLatin1String("net::")) ? errorText.mid(5) : errorText;
    if (!name.isEmpty())
        text += QStringLiteral(" (") + name + QLatin1Char(')');
    return text;
}

} // namespace LoadErrors
