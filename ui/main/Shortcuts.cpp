// The page shortcuts, the navigation controls and the page state shown in the status bar.
#include "ui/main/TMainWindowFrm.h"

#include "ui/main/SiteUrls.h"
#include "engine/TChromium.h"

namespace {
QString address(const char *site, const char *path)
{
    return QString::fromLatin1(site) + QLatin1String(path);
}
} // namespace

void TMainWindowFrm::connectShortcuts()
{
    connect(Button1, &QPushButton::clicked, this, &TMainWindowFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TMainWindowFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TMainWindowFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TMainWindowFrm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TMainWindowFrm::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TMainWindowFrm::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TMainWindowFrm::Button7Click);
    connect(BackBtn, &QPushButton::clicked, Chromium1, &TChromium::GoBack);
    connect(ForwardBtn, &QPushButton::clicked, Chromium1, &TChromium::GoForward);
    connect(ReloadBtn, &QPushButton::clicked, Chromium1, &TChromium::Reload);
    connect(StopBtn, &QPushButton::clicked, Chromium1, &TChromium::StopLoad);
    connect(GoBtn, &QPushButton::clicked, this, &TMainWindowFrm::GoBtnClick);
    connect(Chromium1, &TChromium::OnLoadingStateChange, this, &TMainWindowFrm::Chromium1LoadingStateChange);
    connect(Chromium1, &TChromium::OnStatusMessage, this, &TMainWindowFrm::Chromium1StatusMessage);
}

void TMainWindowFrm::Button1Click() { Chromium1->LoadURL(address(StoreSiteUrl, "/store/fa/freepage/page/prm/435")); }
void TMainWindowFrm::Button2Click() { Chromium1->LoadURL(address(StoreSiteUrl, "/store/fa/freepage/prm/231")); }
void TMainWindowFrm::Button3Click() { Chromium1->LoadURL(address(HomeSiteUrl, "/")); }
void TMainWindowFrm::Button4Click() { Chromium1->LoadURL(address(StoreSiteUrl, "/store/fa/freepage/prm/205")); }
void TMainWindowFrm::Button5Click() { Chromium1->LoadURL(address(StoreSiteUrl, "/store/fa/signup")); }
void TMainWindowFrm::Button6Click() { Chromium1->LoadURL(address(StoreSiteUrl, "/store/fa/partners")); }
void TMainWindowFrm::Button7Click() { Chromium1->LoadURL(address(AccountSiteUrl, "/login")); }

void TMainWindowFrm::GoBtnClick()
{
    Chromium1->LoadURL(URLCbx->currentText());
}

// Pop-ups report here too: their loading drives the same controls.
void TMainWindowFrm::Chromium1LoadingStateChange(int, bool isLoading, bool canGoBack, bool canGoForward)
{
    BackBtn->setEnabled(canGoBack);
    ForwardBtn->setEnabled(canGoForward);
    StatusBar1->setPanelText(0, isLoading ? tr("Loading...") : tr("Finished"));
    ReloadBtn->setEnabled(!isLoading);
    StopBtn->setEnabled(isLoading);
}

void TMainWindowFrm::Chromium1StatusMessage(int, const QString &value)
{
    ShowStatusText(value);
}
