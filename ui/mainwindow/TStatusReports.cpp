#include "ui/mainwindow/TStatusReports.h"

#include "engine/browser/TWebBrowser.h"
#include "ui/mainwindow/LoadErrors.h"
#include "ui/widgets/TStatusBar.h"

TStatusReports::TStatusReports(TWebBrowser *browser, TStatusBar *statusBar, QObject *parent)
    : QObject(parent), m_statusBar(statusBar)
{
    connect(browser, &TWebBrowser::statusMessage, this, [this](int, const QString &value) { show(value); });
    connect(browser, &TWebBrowser::loadFailed, this, &TStatusReports::onLoadError);
    // The next load makes a failure's text old news.
    connect(browser, &TWebBrowser::loadingStateChanged, this, [this](int, bool isLoading) {
        if (!isLoading || m_loadErrorText.isEmpty())
            return;
        if (m_statusBar->panelText(1) == m_loadErrorText)
            show(QString());
        m_loadErrorText.clear();
    });
}

void TStatusReports::show(const QString &text, const QString &elidable)
{
    m_statusBar->setPanelText(1, text, elidable);
}

// Pop-ups report here too, as they do their loading state.
void TStatusReports::onLoadError(int, int errorCode, const QString &errorText, const QString &failedUrl)
{
    m_loadErrorText = LoadErrors::statusText(errorCode, errorText, failedUrl);
    show(m_loadErrorText);
}

bool TStatusReports::isShown() const
{
    return !m_statusBar->isHidden();
}
