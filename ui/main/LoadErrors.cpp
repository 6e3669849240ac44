// Failed loads: the browser shows the engine's error page (or the engine layer's message), the
// status bar says in a line what went wrong. No message box: the user reloads or goes elsewhere.
#include "ui/main/LoadErrors.h"
#include "ui/main/TMainWindowFrm.h"

#include "engine/TCefErrorCode.h"
#include "engine/TChromium.h"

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

void TMainWindowFrm::connectLoadErrors()
{
    connect(Chromium1, &TChromium::OnLoadError, this, &TMainWindowFrm::Chromium1LoadError);
    // The next load makes a failure's text old news.
    connect(Chromium1, &TChromium::OnLoadingStateChange, this, [this](int, bool isLoading) {
        if (!isLoading || m_loadErrorText.isEmpty())
            return;
        if (StatusBar1->panelText(1) == m_loadErrorText)
            ShowStatusText(QString());
        m_loadErrorText.clear();
    });
}

// Pop-ups report here too, as they do their loading state.
void TMainWindowFrm::Chromium1LoadError(int, int errorCode, const QString &errorText, const QString &failedUrl)
{
    m_loadErrorText = LoadErrors::statusText(errorCode, errorText, failedUrl);
    ShowStatusText(m_loadErrorText);
}
