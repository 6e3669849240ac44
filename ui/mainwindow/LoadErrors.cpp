// The words of a failed load for the status bar: pure, so a suite checks them without an engine.
#include "ui/mainwindow/LoadErrors.h"

#include "engine/base/TNetError.h"

#include <QCoreApplication>
#include <QUrl>

namespace LoadErrors {

namespace {
// The user's words for the engine's error; %1 is the host.
QString what(int errorCode)
{
    switch (errorCode) {
    case ERR_CERT_AUTHORITY_INVALID:
        return QCoreApplication::translate("LoadErrors", "The certificate of %1 is not trusted");
    case ERR_CERT_DATE_INVALID:
        return QCoreApplication::translate("LoadErrors", "The certificate of %1 has expired or is not yet valid");
    case ERR_CERT_COMMON_NAME_INVALID:
        return QCoreApplication::translate("LoadErrors", "The certificate of %1 is for another site");
    case ERR_NAME_NOT_RESOLVED:
        return QCoreApplication::translate("LoadErrors", "The site %1 was not found");
    case ERR_CONNECTION_REFUSED:
        return QCoreApplication::translate("LoadErrors", "%1 refused the connection");
    case ERR_CONNECTION_RESET:
        return QCoreApplication::translate("LoadErrors", "The connection to %1 was reset");
    case ERR_CONNECTION_CLOSED:
    case ERR_EMPTY_RESPONSE:
    case ERR_CONTENT_LENGTH_MISMATCH:
    case ERR_INCOMPLETE_CHUNKED_ENCODING:
        return QCoreApplication::translate("LoadErrors", "The connection to %1 broke off");
    case ERR_TIMED_OUT:
    case ERR_CONNECTION_TIMED_OUT:
        return QCoreApplication::translate("LoadErrors", "%1 stopped answering");
    case ERR_INTERNET_DISCONNECTED:
    case ERR_ADDRESS_UNREACHABLE:
        return QCoreApplication::translate("LoadErrors", "%1 cannot be reached");
    default:
        if (errorCode <= ERR_CERT_BEGIN && errorCode >= ERR_CERT_END)
            return QCoreApplication::translate("LoadErrors", "The certificate of %1 is not valid");
        return QCoreApplication::translate("LoadErrors", "%1 could not be loaded");
    }
}
} // namespace

QString statusText(int errorCode, const QString &errorText, const QString &failedUrl)
{
    const QString host = QUrl(failedUrl).host();
    const QString problem = what(errorCode).arg(host.isEmpty() ? failedUrl : host);
    // The engine's name for it, as its error page shows it.
    const QString name = errorText.startsWith(QLatin1String("net::")) ? errorText.mid(5) : errorText;
    if (name.isEmpty())
        return QCoreApplication::translate("LoadErrors", "%1: %2").arg(problem, failedUrl);
    return QCoreApplication::translate("LoadErrors", "%1: %2 (%3)").arg(problem, failedUrl, name);
}

} // namespace LoadErrors
