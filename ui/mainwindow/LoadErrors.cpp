// Failed loads: the browser shows the engine's error page (or the engine layer's message), the
// status bar says in a line what went wrong. No message box: the user reloads or goes elsewhere.
#include "ui/mainwindow/LoadErrors.h"
#include "ui/mainwindow/TMainWindowFrm.h"

#include "engine/browser/TWebBrowser.h"

void TMainWindowFrm::connectLoadErrors()
{
    connect(m_browser, &TWebBrowser::OnLoadError, this, &TMainWindowFrm::onLoadError);
    // The next load makes a failure's text old news.
    connect(m_browser, &TWebBrowser::OnLoadingStateChange, this, [this](int, bool isLoading) {
        if (!isLoading || m_loadErrorText.isEmpty())
            return;
        if (StatusBar->panelText(1) == m_loadErrorText)
            ShowStatusText(QString());
        m_loadErrorText.clear();
    });
}

// Pop-ups report here too, as they do their loading state.
void TMainWindowFrm::onLoadError(int, int errorCode, const QString &errorText, const QString &failedUrl)
{
    m_loadErrorText = LoadErrors::statusText(errorCode, errorText, failedUrl);
    ShowStatusText(m_loadErrorText);
}
