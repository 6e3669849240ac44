// The page shortcuts, the navigation controls and the loading state shown in the status bar.
#include "ui/mainwindow/TMainWindow.h"

#include "ui/mainwindow/SiteUrls.h"
#include "engine/browser/TWebBrowser.h"

void TMainWindow::connectShortcuts()
{
    // Each shortcut and the page it opens.
    const struct {
        QPushButton *button;
        const char *site;
        const char *path;
    } shortcuts[] = {
        {QuestionsBtn, StoreSiteUrl, "/store/fa/freepage/page/prm/435"},
        {GuideBtn, StoreSiteUrl, "/store/fa/freepage/prm/231"},
        {TicketsBtn, HomeSiteUrl, "/"},
        {AirlinesBtn, StoreSiteUrl, "/store/fa/freepage/prm/205"},
        {SignUpBtn, StoreSiteUrl, "/store/fa/signup"},
        {AirportsBtn, StoreSiteUrl, "/store/fa/partners"},
        {LogInBtn, AccountSiteUrl, "/login"},
    };
    for (const auto &shortcut : shortcuts) {
        const QString url = QString::fromLatin1(shortcut.site) + QLatin1String(shortcut.path);
        connect(shortcut.button, &QPushButton::clicked, this, [this, url] { m_browser->load(url); });
    }
    connect(BackBtn, &QPushButton::clicked, m_browser, &TWebBrowser::back);
    connect(ForwardBtn, &QPushButton::clicked, m_browser, &TWebBrowser::forward);
    connect(ReloadBtn, &QPushButton::clicked, m_browser, &TWebBrowser::reload);
    connect(StopBtn, &QPushButton::clicked, m_browser, &TWebBrowser::stop);
    connect(GoBtn, &QPushButton::clicked, this, [this] { m_browser->load(URLCbx->currentText()); });
    connect(m_browser, &TWebBrowser::loadingStateChanged, this, &TMainWindow::showLoadingState);
}

// Pop-ups report here too: their loading drives the same controls.
void TMainWindow::showLoadingState(int, bool isLoading, bool canGoBack, bool canGoForward)
{
    BackBtn->setEnabled(canGoBack);
    ForwardBtn->setEnabled(canGoForward);
    StatusBar->setPanelText(0, isLoading ? tr("Loading...") : tr("Finished"));
    ReloadBtn->setEnabled(!isLoading);
    StopBtn->setEnabled(isLoading);
}
